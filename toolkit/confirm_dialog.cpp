/*
 * Builds the modal yes/no box and records how it ended. The two buttons and reject() go through
 * finishWith(), which stores the answer before ending the exec() loop, while the close box takes a
 * path of its own. The caller reads answer() once exec() has returned.
 */
#include "toolkit/confirm_dialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "toolkit/fonts.h"

namespace toolkit {

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& text) : QDialog(parent) {
    setWindowTitle(QStringLiteral("確認"));
    setFont(boxFont());
    setModal(true);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize, iconSize));
    auto* message = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);

    auto* yes = new QPushButton(QStringLiteral("はい(&Y)"), this);
    auto* no = new QPushButton(QStringLiteral("いいえ(&N)"), this);
    // Enter answers Yes, as this is the default button.
    yes->setDefault(true);
    yes->setFocus();
    connect(yes, &QPushButton::clicked, this, [this] { finishWith(ConfirmResult::Yes); });
    connect(no, &QPushButton::clicked, this, [this] { finishWith(ConfirmResult::No); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog keeps to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ConfirmDialog::finishWith(ConfirmResult answer) {
    answer_ = answer;
    done(answer == ConfirmResult::Yes ? Accepted : Rejected);
}

void ConfirmDialog::reject() { finishWith(ConfirmResult::No); }

void ConfirmDialog::closeEvent(QCloseEvent* event) {
    // The close box is neither answer: end the dialog without going through reject().
    event->accept();
    // QDialog's own closeEvent() would call reject(), which here records No. Closed is stored by
    // hand to keep the two apart, since done() gets Rejected for both.
    answer_ = ConfirmResult::Closed;
    done(Rejected);
}

}  // namespace toolkit
