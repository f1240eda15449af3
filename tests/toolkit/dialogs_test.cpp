// The standard boxes, answered the way a player answers them.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/support/modal_answer.h"
#include "toolkit/dialogs.h"

namespace {

// With closeBox set, button is not read, so the "closebox" case leaves it empty.
struct ConfirmCase {
    const char* name;
    bool closeBox;
    const char* button;
    toolkit::ConfirmResult expected;
};

class ConfirmTest : public ::testing::TestWithParam<ConfirmCase> {
protected:
    // The recorded dialogs are shared between tests. Without this reset the size check of 1 would
    // also count boxes answered by an earlier test.
    void SetUp() override { testing_support::resetModalAnswers(); }
};

TEST_P(ConfirmTest, AnswerIsWhatThePlayerChose) {
    const ConfirmCase& c = GetParam();
    // The answer is arranged before confirm() is called, because confirm() returns only once the
    // box has been answered.
    if (c.closeBox)
        testing_support::closeWhenModal();
    else
        testing_support::pressWhenModal(QString::fromUtf8(c.button));
    EXPECT_EQ(toolkit::confirm(nullptr, QStringLiteral("ホント？")), c.expected);
    ASSERT_EQ(testing_support::answeredDialogs().size(), 1u);
    EXPECT_EQ(testing_support::answeredDialogs()[0].title, QStringLiteral("確認"));
    // The title must match exactly, but the text need only contain the question, so the box may
    // add wording around it.
    EXPECT_TRUE(testing_support::answeredDialogs()[0].text.contains(QStringLiteral("ホント？")));
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmTest,
                         ::testing::Values(ConfirmCase{"yes", false, "はい(&Y)", toolkit::ConfirmResult::Yes},
                                           ConfirmCase{"no", false, "いいえ(&N)", toolkit::ConfirmResult::No},
                                           ConfirmCase{"closebox", true, "", toolkit::ConfirmResult::Closed}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing is reset here because the test reads only the returned answers and not the record of
// dialogs.
TEST(ConfirmKeysTest, EscapeAnswersNoAndEnterAnswersYes) {
    for (auto [key, expected] : {std::pair{Qt::Key_Escape, toolkit::ConfirmResult::No},
                                 std::pair{Qt::Key_Return, toolkit::ConfirmResult::Yes}}) {
        testing_support::pressKeyWhenModal(key);
        EXPECT_EQ(toolkit::confirm(nullptr, QStringLiteral("いいですか？")), expected);
    }
}

TEST(MessageTest, PlainBoxHasTheApplicationTitleAndBreaksLinesAtCarriageReturns) {
    testing_support::resetModalAnswers();
    testing_support::pressWhenModal(QStringLiteral("OK"));
    // The message holds a carriage return, and the recorded text below must hold a line feed in
    // the same place, with no other character changed.
    toolkit::showMessage(nullptr, QStringLiteral("クリアすると、おまけで\r「ひみつすたあと」が見れるようになるよ♪"));
    ASSERT_EQ(testing_support::answeredDialogs().size(), 1u);
    EXPECT_EQ(testing_support::answeredDialogs()[0].title, QStringLiteral("ポムレット"));
    EXPECT_EQ(testing_support::answeredDialogs()[0].text,
              QStringLiteral("クリアすると、おまけで\n「ひみつすたあと」が見れるようになるよ♪"));
}

// Digits and Latin letters beside Japanese text come from the same face as the rest.
TEST(BoxFaceTest, EachBoxDrawsItsWholeTextInOneJapaneseFace) {
    // Kanji, kana, digits, Latin letters and a line break in one string, so a fallback to a second
    // face for one script would show.
    const QString text = QStringLiteral("君のポイントは930点だったよ！\rOK? 1000点");
    // The lambdas drop confirm()'s result, which gives the three boxes one signature.
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"message", [&] { toolkit::showMessage(nullptr, text); }},
        {"error", [&] { toolkit::showErrorBox(nullptr, text); }},
        {"confirm", [&] { toolkit::confirm(nullptr, text); }},
    };
    for (const auto& [name, show] : boxes) {
        // Resetting in each round keeps the count at 1 and makes entry 0 the box just shown.
        testing_support::resetModalAnswers();
        testing_support::closeWhenModal();
        show();
        ASSERT_EQ(testing_support::answeredDialogs().size(), 1u) << name;
        const QStringList faces = testing_support::answeredDialogs()[0].textFaces;
        // Joining the faces checks their number as well: two faces would give "a,b", which cannot
        // equal a single name. Lower case makes the comparison ignore capitals.
        EXPECT_EQ(faces.join(QLatin1Char(',')).toLower().toStdString(), "ipapgothic") << name;
    }
}

}  // namespace
