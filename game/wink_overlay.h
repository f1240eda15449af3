#pragma once
// The epilogue's winking overlay, made to match the stretched scene under it pixel for pixel.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace game {

inline constexpr QSize kSceneViewSize(413, 300);        // the scene view's size on the screen
inline constexpr QRect kOverlayArea(103, 0, 104, 200);  // the overlay view's place over it
inline constexpr QPoint kWinkPosition(50, 0);           // where the winking part lies in the scene picture

// What the scene view would show inside the overlay's area if the winking part were pasted into
// the scene picture. Stretching the small overlay picture on its own would place some of its
// columns one screen pixel off the scene's, and the picture would twitch at every wink.
QImage WinkOverlay(const QImage& scene, const QImage& winkingPart);

}  // namespace game
