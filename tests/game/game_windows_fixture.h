#pragma once
// The game's three windows built as start-up builds them, in this test program's own game
// folder, with the mixer on the offline device. Message boxes are
// answered as a player answers them: the box on top is read and its "OK" pressed.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/story_window.h"

namespace game::test {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

class BoxAnswerer : public QObject {
public:
    // beforeAnswer runs while each box is up, before its OK is pressed.
    explicit BoxAnswerer(std::function<void()> beforeAnswer);
    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void answerModalBox();

    std::function<void()> beforeAnswer_;
    std::vector<SeenBox> seen_;
    QTimer poller_;
};

class GameWindows : public ::testing::Test {
protected:
    static constexpr std::string_view StoredRecords = "150\r\n3\r\n0\r\n";

    // A fresh dat/ holding the records, a roll and the game's click cue; no cg/.
    GameWindows();
    ~GameWindows() override;

    void writeDatFile(std::string_view name, std::string_view bytes) const;
    std::string readDatFile(std::string_view name) const;
    void removeDatFolder() const;

    // The main window, the story screen and the epilogue screen; the main window shown.
    void startGame();
    // Lets the main window be painted, and the start of its sound that follows the first paint.
    void letTheSoundStart();
    // A left click where the control lies in its window: it reaches whatever is visible there.
    static void clickAsPlayer(QWidget* control);

    // Closes the main window and expects a normal end: the window gone, the start counted in
    // the stored records, no message box.
    void closeAndExpectANormalEnd();
    // Lets everything queued play out and returns what the device played meanwhile.
    std::vector<uint8_t> playOut();
    // How many times the click cue sounds in a stretch of played sound.
    size_t clickCues(const std::vector<uint8_t>& played) const;

    const std::vector<uint8_t> clickSamples_;
    std::vector<std::vector<uint8_t>> playedWhileBoxUp_;
    BoxAnswerer answerer_;
    std::unique_ptr<TForm1> mainWindow_;
    std::unique_ptr<TForm2> storyWindow_;
    std::unique_ptr<TForm3> epilogueWindow_;
};

}  // namespace game::test
