/*
 * Replaces each pixel's colour with its Rec. 709 grey while keeping alpha, and applies this to
 * every non-palette slot of a board and to its source picture. A 32-bit picture is rewritten in
 * its raw rows; any other format goes pixel by pixel through pixel and setPixel.
 */
#include "imageops/monochrome.h"

namespace vexilo::imageops {

std::uint8_t luminance709(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The weights sum to 10000, so adding 5000 before the division rounds to nearest; white gives
  // (10000 * 255 + 5000) / 10000 = 255.
  return static_cast<std::uint8_t>((2126 * red + 7152 * green + 722 * blue + 5000) / 10000);
}

core::Bitmap monochromeFromLuminance(const core::Bitmap& picture) {
  core::Bitmap out = picture;
  if (picture.format() == core::PixelFormat::Bits32) {
    for (int y = 0; y < out.height(); ++y) {
      const auto row = out.row(y);
      // Each pixel is four bytes, blue, green, red and alpha, so red is x + 2; alpha at x + 3 is
      // left as it was.
      for (std::size_t x = 0; x + 3 < row.size() && x < std::size_t(out.width()) * 4; x += 4)
        row[x] = row[x + 1] = row[x + 2] = luminance709(row[x + 2], row[x + 1], row[x]);
    }
    return out;
  }
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      core::Bgra c = picture.pixel(x, y);
      c.red = c.green = c.blue = luminance709(c.red, c.green, c.blue);
      out.setPixel(x, y, c);
    }
  return out;
}

void monochromeBoard(core::IconSet& board) {
  for (std::size_t i = 0; i < core::kSlotCount; ++i) {
    const auto id = static_cast<core::SlotId>(i);
    auto& picture = board.slot(id).picture;
    if (picture && core::slotInfo(id).kind != core::SlotKind::Palette) picture = monochromeFromLuminance(*picture);
  }
  if (const auto& source = board.sourcePicture()) board.setSourcePicture(monochromeFromLuminance(*source));
  board.dropDark();
}

}  // namespace vexilo::imageops
