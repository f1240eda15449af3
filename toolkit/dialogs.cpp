/*
 * Runs the standard boxes modally: the message and error boxes share one QMessageBox routine and
 * differ in their icon, while the question has a dialog class of its own. Each call blocks in
 * exec() until the box is closed.
 */
#include "toolkit/dialogs.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "toolkit/application_title.h"
#include "toolkit/confirm_dialog.h"
#include "toolkit/fonts.h"

namespace toolkit {
namespace {

QString withLineBreaks(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, applicationTitle(), withLineBreaks(text), QMessageBox::Ok, parent);
    box.setFont(boxFont());
    // Set by hand so that a translation of Qt's button texts cannot change it.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace

void showMessage(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::NoIcon, text); }

void showErrorBox(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Critical, text); }

ConfirmResult confirm(QWidget* parent, const QString& text) {
    ConfirmDialog dialog(parent, text);
    dialog.exec();
    return dialog.answer();
}

}  // namespace toolkit
