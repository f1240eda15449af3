#pragma once
// Plays the story as a player does: the program's three windows on the offscreen screen, the data
// files in dat/ beside the test program, clicks at the controls' places, dialogs answered by button.

#include <QColor>
#include <QPoint>
#include <QStringList>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/story_window.h"
#include "qt_printers.h"

namespace storytest {

struct StoredRecords {
    int32_t best = 0;
    int32_t plays = 0;
    int32_t finished = 0;
    bool operator==(const StoredRecords&) const = default;
};

using Path = std::vector<const char*>;

class StoryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes my.dat, starts the program's windows and presses the start button.
    void launch(StoredRecords stored = {});

    QWidget* control(const char* name) const;
    toolkit::Label* label(const char* name) const;
    // Clicks the centre of a visible control that nothing covers there.
    void click(const char* name);
    void clickAll(const Path& names);
    // A click at a place of the story window, taken by whatever lies there.
    void clickAt(QPoint place);
    // Queues a click at `place`, delivered once the running handler has returned.
    void queueClickAt(QPoint place);

    StoredRecords storedRecords() const;

    std::unique_ptr<game::TForm1> form1;
    std::unique_ptr<game::TForm2> form2;
    std::unique_ptr<game::TForm3> form3;
    QStringList effects;  // every PlayEffect request, in order
    QStringList music;    // every PlayMusic request, in order
};

// Seeds the game's generator so that game::Random(20) draws `draws` first.
void SeedToDraw(const std::vector<int>& draws);

inline const QColor kBlack(0, 0, 0);
inline const QColor kFuchsia(255, 0, 255);
inline const QColor kNavy(0, 0, 128);
inline const QColor kBlue(0, 0, 255);

}  // namespace storytest
