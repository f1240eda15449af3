#pragma once
// Answers modal dialogs the way a player would: by pressing one of their buttons or a key, or by closing
// them with their close box. Answers are queued and used in order, one per dialog that opens.

#include <QString>
#include <QStringList>
#include <Qt>
#include <vector>

namespace testing_support {

// Presses the button whose text is `buttonText` (mnemonic '&' ignored) on the next modal dialog.
void pressWhenModal(const QString& buttonText);
// Closes the next modal dialog through its close event, as the close box does.
void closeWhenModal();
// Types the key into the next modal dialog.
void pressKeyWhenModal(Qt::Key key);

struct AnsweredDialog {
    QString title;
    QString text;           // the dialog's message text, line breaks as shown
    QStringList textFaces;  // the font families that draw that text, each once
};
// The dialogs answered so far, oldest first.
const std::vector<AnsweredDialog>& answeredDialogs();
// Forgets answered dialogs and drops answers not used yet.
void resetModalAnswers();

}  // namespace testing_support
