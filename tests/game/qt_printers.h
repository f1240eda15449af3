/*
 * Overloads PrintTo for Qt text, text lists, colours and rectangles, so that a failed comparison
 * shows their contents.
 */
#pragma once
// Readable Qt values in GoogleTest's failure messages.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// GoogleTest finds PrintTo through the argument's namespace, so the overloads must sit where Qt's
// own classes do.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QColor& color, std::ostream* out) {
    *out << "RGB(" << color.red() << ", " << color.green() << ", " << color.blue() << ')';
}
// A rectangle at 5, 7 that is 30 wide and 20 high prints as 5,7 30x20.
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
QT_END_NAMESPACE
