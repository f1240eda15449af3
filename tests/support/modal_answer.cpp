/*
 * Queues answers and lets a timer give them while a modal dialog runs its own event loop and holds
 * up the test's code. The queueing functions start the timer on first use and append an answer. A
 * tick that finds a new visible modal widget takes the front answer, records the dialog's title,
 * texts and faces, and then types, clicks or closes. An answer therefore has to be queued before
 * the call that opens its dialog.
 */
#include "tests/support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <deque>
#include <optional>

namespace testing_support {
namespace {

struct Answer {
    std::optional<QString> buttonText;  // none and no key: close the dialog
    std::optional<Qt::Key> key;
};

std::deque<Answer>& pendingAnswers() {
    static std::deque<Answer> answers;
    return answers;
}

std::vector<AnsweredDialog>& answered() {
    static std::vector<AnsweredDialog> dialogs;
    return dialogs;
}

QString messageText(QWidget* dialog) {
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// The faces the labels' texts are drawn in, fallbacks for characters their own face lacks included.
QStringList textFaces(QWidget* dialog) {
    QStringList faces;
    for (auto* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        QTextLayout layout(label->text(), label->font());
        layout.beginLayout();
        // Glyph runs exist only once the text is laid out in lines; createLine returns an invalid
        // line when no text is left.
        while (layout.createLine().isValid()) {}
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            if (!faces.contains(run.rawFont().familyName())) faces << run.rawFont().familyName();
    }
    return faces;
}

QAbstractButton* buttonWithText(QWidget* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&'))) return button;
    return nullptr;
}

void answerActiveModal() {
    // Keeps a dialog that is still open on later ticks from using up the next answer. The QPointer
    // turns null when the widget is deleted, so a new dialog at the same address still counts as
    // new.
    static QPointer<QWidget> lastAnswered;
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || dialog == lastAnswered || pendingAnswers().empty()) return;
    const Answer answer = pendingAnswers().front();
    pendingAnswers().pop_front();
    lastAnswered = dialog;
    // Recorded before the dialog is acted on, as the answer may close it and change or delete its
    // labels.
    answered().push_back({dialog->windowTitle(), messageText(dialog), textFaces(dialog)});
    if (answer.key) {
        QTest::keyClick(dialog, *answer.key);
        return;
    }
    if (!answer.buttonText) {
        dialog->close();
        return;
    }
    if (QAbstractButton* button = buttonWithText(dialog, *answer.buttonText))
        button->click();
    else
        dialog->close();
}

void ensurePoller() {
    // The initialiser runs once, so later calls share one timer. The QApplication must exist by
    // then, as it becomes the timer's parent.
    static QTimer* poller = [] {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, answerActiveModal);
        timer->start();
        return timer;
    }();
    (void)poller;
}

}  // namespace

void pressWhenModal(const QString& buttonText) {
    ensurePoller();
    pendingAnswers().push_back({buttonText, std::nullopt});
}

void closeWhenModal() {
    ensurePoller();
    pendingAnswers().push_back({std::nullopt, std::nullopt});
}

void pressKeyWhenModal(Qt::Key key) {
    ensurePoller();
    pendingAnswers().push_back({std::nullopt, key});
}

// Refers to the live list: later answers add to it and resetModalAnswers empties it.
const std::vector<AnsweredDialog>& answeredDialogs() { return answered(); }

// The dialog answered last stays remembered, so one that is still open after a reset is not
// answered again.
void resetModalAnswers() {
    pendingAnswers().clear();
    answered().clear();
}

}  // namespace testing_support
