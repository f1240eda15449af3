/*
 * Declares a modal question that keeps a three-way answer beside QDialog's accepted/rejected
 * result, which alone could not tell No from a closed box.
 */
#pragma once
// The yes/no confirmation dialog behind toolkit::confirm.

#include <QDialog>

#include "toolkit/dialogs.h"

namespace toolkit {

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const QString& text);
    ConfirmResult answer() const { return answer_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Esc

private:
    void finishWith(ConfirmResult answer);

    ConfirmResult answer_ = ConfirmResult::Closed;
};

}  // namespace toolkit
