/*
 * Pastes the winking part into a copy of the scene, then stretches that copy as the scene view
 * does.
 */
#include "game/wink_overlay.h"

#include "toolkit/bitmap_canvas.h"

namespace game {

QImage WinkOverlay(const QImage& scene, const QImage& winkingPart) {
    if (scene.isNull()) return {};
    QImage winking = scene.convertToFormat(QImage::Format_RGB32);
    toolkit::BitmapCanvas(winking).bitBlt(QRect(kWinkPosition, winkingPart.size()), winkingPart, QPoint(0, 0),
                                          toolkit::SRCCOPY);
    QImage overlay(kOverlayArea.size(), QImage::Format_RGB32);
    overlay.fill(Qt::black);
    // The target starts at x = -103, so the overlay's column 0 receives the stretched scene's
    // column 103.
    toolkit::BitmapCanvas(overlay).stretchBlt(QRect(-kOverlayArea.topLeft(), kSceneViewSize), winking, winking.rect(),
                                              toolkit::SRCCOPY);
    return overlay;
}

}  // namespace game
