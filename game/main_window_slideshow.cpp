// The slideshow: a picture every fifteen seconds, dissolved in through an ordered dither.

#include <string>

#include "game/main_window.h"
#include "game/program_folder.h"
#include "game/roll_state.h"
#include "toolkit/bitmap_canvas.h"
#include "toolkit/bitmap_file.h"

namespace game {
namespace {

using toolkit::rectFromEdges;

constexpr int kPictureCount = 10;
constexpr int kWipeSteps = 16;
constexpr int kTileSize = 8;

}  // namespace

void TForm1::Timer2Timer() {
    if (PictureIndex >= kPictureCount) return;
    try {
        bak_cg2->loadFromFile(QtPath(CgFilePath("pic" + std::to_string(PictureIndex) + ".bmp")));
    } catch (const toolkit::PictureLoadError&) {
        // The picture already there is wiped in again.
    }
    bak_cg->canvas().stretchBlt(rectFromEdges(0, 0, 240, 320), bak_cg2->bitmap(), rectFromEdges(0, 0, 60, 80),
                                toolkit::SRCCOPY);
    WipeStep = 0;
    ++PictureIndex;
}

void TForm1::WipeTransition(toolkit::PictureView* target, int x, int y, toolkit::PictureView* source, int left, int top,
                            int right, int bottom) {
    const QRect scratch(0, 0, right - left, bottom - top);
    const QRect targetArea = scratch.translated(x, y);
    const QRect holder(0, 0, kTileSize, kTileSize);
    const QPoint tile(kTileSize * WipeStep, 0);

    bpat->canvas().bitBlt(holder, load_b->bitmap(), tile, toolkit::SRCCOPY);
    {
        // The old picture where the tile is white.
        toolkit::BitmapCanvas oldPart = mem2->canvas();
        oldPart.setPatternBrush(bpat->bitmap());
        oldPart.bitBlt(scratch, target->bitmap(), targetArea.topLeft(), toolkit::MERGECOPY);
        oldPart.clearPatternBrush();
    }
    bpat->canvas().bitBlt(holder, load_b->bitmap(), tile, toolkit::NOTSRCCOPY);
    {
        // The new picture where the tile is black, joined with the old part.
        toolkit::BitmapCanvas result = mem1->canvas();
        result.setPatternBrush(bpat->bitmap());
        result.bitBlt(scratch, source->bitmap(), QPoint(left, top), toolkit::MERGECOPY);
        result.bitBlt(scratch, mem2->bitmap(), QPoint(0, 0), toolkit::SRCPAINT);
        result.clearPatternBrush();
    }
    target->canvas().bitBlt(targetArea, mem1->bitmap(), QPoint(0, 0), toolkit::SRCCOPY);

    if (++WipeStep == kWipeSteps) WipeStep = -1;
}

}  // namespace game
