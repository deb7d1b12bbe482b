// Large pictures converted to 1, 4 and 8 bits by bands on several threads: every pixel the
// nearest entry, as the one-pixel search finds it, at an odd width.
#include <gtest/gtest.h>

#include "core/bitmap.h"
#include "core/palettes.h"

using namespace vexilo::core;

TEST(DepthConversion, LargePicturesMatchTheNearestEntryOfEveryPixel) {
  Bitmap source(131, 75, PixelFormat::Bits32);
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x)
      source.setPixel(x, y, {std::uint8_t(x * 2), std::uint8_t(y * 3 + x), std::uint8_t(x * y), 255});
  for (const PixelFormat f : {PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8}) {
    Bitmap converted = source;
    converted.convertTo(f);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        const Bgra c = source.pixel(x, y);
        ASSERT_EQ(converted.index(x, y), nearestIndex(defaultPalette(f), {c.red, c.green, c.blue}))
            << bitsPerPixel(f) << " bits at " << x << "," << y;
      }
    // The bits past the last pixel of a row stay zero.
    if (f != PixelFormat::Bits8) {
      EXPECT_EQ(converted.row(0).back() & ((1 << (8 - 131 * bitsPerPixel(f) % 8)) - 1), 0);
    }
  }
}
