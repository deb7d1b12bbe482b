// Pictures with straight alpha shown as they are: composited over a light checkerboard, which
// also marks where there is no picture at all.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "core/bitmap.h"

namespace vexilo::ui {

inline constexpr int kCheckerSquare = 8;  // pixels of the view, whatever the zoom
inline constexpr int kCheckerLight = 255, kCheckerDark = 221;

// The checkerboard's grey at a point of the view.
int checkerGrey(int x, int y);

// The picture as an image with the alpha it is shown with: its own in a 32-bit picture, opaque
// for the other formats and for a 32-bit picture whose alpha is all 0 (one that never had
// alpha). `width` x `height` with the picture at the top left, transparent beyond it.
QImage shownImage(const core::Bitmap* picture, int width, int height);

// The checkerboard over `area`, its squares counted from `origin`, then `image` drawn scaled
// into `area` (smoothly when reduced, as sharp squares when enlarged).
void paintOverChecker(QPainter& painter, const QRect& area, const QImage& image, QPoint origin = {});

}  // namespace vexilo::ui
