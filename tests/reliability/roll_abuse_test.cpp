// roll.dat as nobody should write it, rolled through to its end: the roll stops at its "end",
// or at the end of its table when none comes, and the finish button shows. No box, no crash.

#include "case_names.h"
#include "game_windows_fixture.h"

#include "game/roll_file.h"
#include "game/roll_state.h"

#include <string>

namespace game::test {
namespace {

using test::PrintTo;

// Far more ticks than the 513 lines of the table take to climb through the view.
constexpr int RollTicks = 600 * 26;

std::string Lines(int count, std::string_view line, std::string_view lineEnd = "\r\n") {
    std::string text;
    for (int i = 0; i < count; ++i) text.append(line).append(lineEnd);
    return text;
}

struct RollCase {
    const char* name;
    std::string text;
};

const RollCase RollCases[] = {
    {"ten_thousand_lines_without_end", Lines(10000, "a line of the roll")},
    {"one_megabyte_line", std::string(1 << 20, 'x') + "\r\nend\r\n"},
    {"line_feeds_only", Lines(20000, "one long entry", "\n")},
    {"broken_shift_jis_and_control_bytes", Lines(20, std::string("\x82\x81\xff\xfe\0\t\b\x7f\x82", 9)) + "end\r\n"},
};

class RollAbuse : public GameWindows, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollAbuse, RollsToTheEndOfTheTableAndShowsTheFinishButton) {
    writeDatFile("roll.dat", GetParam().text);
    startGame();

    for (int tick = 0; tick < RollTicks; ++tick) mainWindow_->Timer1Timer();

    EXPECT_LE(RollLine, int(RollLineCount));
    EXPECT_FALSE(mainWindow_->clear_b->isHidden());
    EXPECT_TRUE(answerer_.seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Roll, RollAbuse, ::testing::ValuesIn(RollCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
