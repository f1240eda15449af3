// The text roll: the lines of roll.dat climb the right-hand view one pixel row per tick.

#include <QStringDecoder>

#include "game/main_window.h"
#include "game/records.h"
#include "game/roll_state.h"
#include "toolkit/bitmap_canvas.h"
#include "toolkit/fonts.h"

namespace game {
namespace {

using toolkit::rectFromEdges;

constexpr int kRowsPerLine = 25;  // rows 0 to 24 of the line bitmap reach the view
constexpr int kRollFontPoints = 16;

// The table has no more lines after its last: the roll stops there as at the end marker.
bool RollHasEnded() {
    return RollLine >= 0 && (RollLine >= int(RollLineCount) || IsRollEndMarker(RollLines[RollLine]));
}

QString RollLineText(int index) {
    if (index >= int(RollLineCount)) return {};
    QStringDecoder decoder("CP932");
    return decoder(QByteArrayView(RollLines[index]));
}

void DrawRollLine(toolkit::PictureView* lineBitmap, const QString& text) {
    toolkit::BitmapCanvas canvas = lineBitmap->canvas();
    canvas.setPenColor(Qt::black);
    canvas.setBrushColor(Qt::black);
    canvas.rectangle(rectFromEdges(0, 0, 240, 320));
    canvas.setFont(toolkit::pixelFont(toolkit::kPGothicFace, toolkit::pointsToPixels(kRollFontPoints), true));
    canvas.setTextColor(Qt::white);
    canvas.setTextBackground(Qt::black);
    canvas.textOut(0, 0, text);
}

}  // namespace

void TForm1::Timer1Timer() {
    if (RollHasEnded()) {
        clear_b->show();
        return;
    }
    roll1->canvas().bitBlt(rectFromEdges(0, 0, 240, 319), roll1->bitmap(), QPoint(0, 1), toolkit::SRCCOPY);
    if (RollStep == -1) {
        ++RollLine;
        DrawRollLine(bak_roll, RollLineText(RollLine));
        RollStep = 0;
    } else if (RollStep < kRowsPerLine) {
        roll1->canvas().bitBlt(rectFromEdges(0, 319, 240, 320), bak_roll->bitmap(), QPoint(0, RollStep),
                               toolkit::SRCCOPY);
        ++RollStep;
    } else {
        RollStep = -1;
    }
    if (WipeStep != -1) WipeTransition(cg1, 0, 0, bak_cg, 0, 0, 240, 320);
}

}  // namespace game
