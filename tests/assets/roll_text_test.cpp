// dat/roll.dat as the text roll reads and draws it.
#include "test_files.h"
#include "tests/support/build_folders.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Lines as the game splits them: each must end in CR LF.
std::vector<std::string> rollLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // After each turn start sits just behind the CR LF that was found, so it ends at the size of
    // the text only if the text closes with one. "a\r\nb\r\n" gives the lines a and b and leaves
    // start at 6.
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    // An ASSERT cannot stand here, because those return without a value.
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    return lines;
}

class RollText : public testing::Test {
protected:
    void SetUp() override {
        bytes_ = readAll((binDir() / "dat/roll.dat").string());
        ASSERT_FALSE(bytes_.empty());
        lines_ = rollLines(bytes_);
        // A fatal failure in SetUp keeps the test body from running, so the tests may call
        // lines_.back() without checking.
        ASSERT_FALSE(lines_.empty());
    }
    std::string bytes_;
    std::vector<std::string> lines_;
};

TEST_F(RollText, EndsWithTheEndLineWithinTheLinesTheGameReads) {
    EXPECT_EQ(lines_.back(), "end");
    // Room for 512 lines of text and the end line.
    EXPECT_LE(lines_.size(), 513u);
    // The bound i + 1 leaves out the last line, the one place where "end" belongs.
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i)
        EXPECT_NE(lines_[i], "end") << "line " << i << " would stop the roll early";
}

TEST_F(RollText, HasOnlyCrLfLineEndsAndNoEndOfFileMark) {
    for (const std::string& line : lines_) {
        // rollLines has already taken out the CR LF pairs, so a CR or LF found here stands alone.
        EXPECT_EQ(line.find('\r'), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\x1a'), std::string::npos);
    }
}

TEST_F(RollText, DecodesAsCodePage932AndIsJapanese) {
    QStringDecoder fromCp932("windows-31j");
    const QString text = fromCp932(QByteArray::fromStdString(bytes_));
    // The decoder does its work when its result becomes a QString, so errors can be asked for only
    // after that line.
    EXPECT_FALSE(fromCp932.hasError());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(text.contains(QString::fromUtf8("ありがとう")));
}

TEST_F(RollText, SaysWhatItsUtf8SourceSaysLineForLine) {
    QString source = QString::fromUtf8(readAll((testing_support::SourceFolder() / "assets" / "roll.txt").string()));
    ASSERT_FALSE(source.isEmpty());
    // Dropping the carriage returns lets the source use either kind of line end. Blank lines at
    // its end do not count.
    QStringList expected = source.remove('\r').split('\n');
    while (!expected.isEmpty() && expected.back().isEmpty()) expected.removeLast();
    // The source leaves out the end line that roll.dat has to carry.
    expected.append("end");
    QStringDecoder fromCp932("windows-31j");
    // Must be fatal, since the loop uses one index for both lists.
    ASSERT_EQ(static_cast<qsizetype>(lines_.size()), expected.size());
    for (std::size_t i = 0; i < lines_.size(); ++i)
        EXPECT_EQ(fromCp932(QByteArray::fromStdString(lines_[i])), expected[static_cast<qsizetype>(i)]) << "line " << i;
}

TEST_F(RollText, EveryLineFitsTheRollInBoldSixteenPoints) {
    int argc = 1;
    char name[] = "roll_text_test";
    char* argv[] = {name, nullptr};
    // Font metrics need a running QGuiApplication. It keeps using argc and argv, so these are
    // declared first and outlive it.
    QGuiApplication app(argc, argv);
    QFont font("IPAPGothic");
    // 16 points at 96 dots per inch, rounded up.
    font.setPixelSize(22);
    font.setBold(true);
    // Qt quietly substitutes another font when the wanted one is not installed, and the widths
    // below would then be those of the wrong font.
    ASSERT_EQ(QFontInfo(font).family(), "IPAPGothic");
    const QFontMetrics metrics(font);
    QStringDecoder fromCp932("windows-31j");
    for (const std::string& line : lines_) {
        const QString text = fromCp932(QByteArray::fromStdString(line));
        EXPECT_LE(metrics.horizontalAdvance(text), 240) << text.toStdString();
    }
}

}  // namespace
