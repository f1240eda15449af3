#pragma once
// The toolkit's standard boxes: the plain message box, the yes/no confirmation and the error box.
// Their captions follow the application title; carriage returns break lines.

#include <QString>

class QWidget;

namespace toolkit {

// Modal, no icon, one "OK" button.
void showMessage(QWidget* parent, const QString& text);

// Modal, a stop icon: for errors that end an operation (a data file that cannot be read or written).
void showErrorBox(QWidget* parent, const QString& text);

enum class ConfirmResult { Yes, No, Closed };
// Modal, caption "確認", a question mark, "はい(&Y)" (default) and "いいえ(&N)" (also Esc).
// Closing it with its close box answers neither.
ConfirmResult confirm(QWidget* parent, const QString& text);

}  // namespace toolkit
