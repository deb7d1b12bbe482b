/*
 * Shows a core::Bitmap over a grey checkerboard. shownImage copies the picture into an ARGB32
 * image with the alpha rule from the header. paintOverChecker tiles the checker over an area and
 * draws that image scaled into it.
 */
#include "ui/checkerboard.h"

#include <algorithm>

namespace vexilo::ui {

int checkerGrey(int x, int y) {
  // Sums the square indices: (9, 3) gives 1 + 0 = 1, odd, so dark 221.
  return ((x / kCheckerSquare + y / kCheckerSquare) % 2) == 0 ? kCheckerLight : kCheckerDark;
}

QImage shownImage(const core::Bitmap* picture, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  if (!picture) return image;
  const bool ownAlpha = picture->format() == core::PixelFormat::Bits32 && !picture->alphaAllZero();
  const int w = std::min(picture->width(), width), h = std::min(picture->height(), height);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const core::Bgra c = picture->pixel(x, y);
      // Alpha is forced to 255 unless the picture has real 32-bit alpha.
      line[x] = qRgba(c.red, c.green, c.blue, ownAlpha ? c.alpha : 255);
    }
  }
  return image;
}

void paintOverChecker(QPainter& painter, const QRect& area, const QImage& image, QPoint origin) {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  const int first = kCheckerSquare * 2;
  QImage tile(first, first, QImage::Format_RGB32);
  for (int y = 0; y < first; ++y)
    for (int x = 0; x < first; ++x) tile.setPixel(x, y, qRgb(checkerGrey(x, y), checkerGrey(x, y), checkerGrey(x, y)));
  // One 16×16 tile holds two squares each way. Offsetting by area.topLeft() − origin keeps the
  // squares counted from origin whatever part is drawn.
  painter.drawTiledPixmap(area, QPixmap::fromImage(tile), area.topLeft() - origin);
  const bool enlarged = area.width() > image.width() || area.height() > image.height();
  // Smoothing is off when enlarging, so pixels become sharp squares.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, !enlarged);
  painter.drawImage(area, image);
  painter.restore();
}

}  // namespace vexilo::ui
