// The smallest files: each kind of picture stored in the fewest bits that hold it, read back
// pixel-exact by libpng (decodePng) and Pillow, never larger than the fast writer's.
#include <gtest/gtest.h>

#include <functional>

#include "codecs/png_codec.h"
#include "codecs/png_optimizer.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;

namespace {

// Fills a 32-bit picture by calling `colour` once for each pixel, row by row.
core::Bitmap drawn(int w, int h, const std::function<core::Bgra(int, int)>& colour) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, colour(x, y));
  return b;
}

// Unsigned arithmetic wraps instead of overflowing, and the shift keeps bits 13 to 20 of the sum.
// For example, noise(1, 0) is 2654435761 >> 13 = 324027, which is 187 in a byte.
std::uint8_t noise(int x, int y) { return static_cast<std::uint8_t>((x * 2654435761u + y * 40503u) >> 13); }
// Puts the same value in blue, green and red; alpha is opaque unless given.
core::Bgra grey(int v, int a = 255) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t(a)}; }

// One picture, and the colour type and depth its smallest file's IHDR must carry.
struct Case {
  const char* name;
  core::Bitmap picture;
  int colourType, depth;  // IHDR's, -1: any
  std::size_t maxBytes = SIZE_MAX;  // where one filter turns the rows into zeros
};

// Each pixel the mean of the ones to its left and above, which the Average filter makes zeros.
core::Bitmap averaging(int w, int h) {
  // The first row and column take their missing neighbour from `noise`, so the picture is not
  // flat. PNG counts missing neighbours as zero, so those edge pixels do not filter to zero.
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const core::Bgra left = x ? b.pixel(x - 1, y) : core::Bgra{noise(0, y), noise(y, 0), 0, 255};
      const core::Bgra up = y ? b.pixel(x, y - 1) : core::Bgra{noise(x, 0), 0, noise(0, x), 255};
      // Integer division floors, as PNG's Average predictor does, so interior rows filter to all
      // zeros.
      const auto mean = [](int a, int c) { return std::uint8_t((a + c) / 2); };
      b.setPixel(x, y, {mean(left.blue, up.blue), mean(left.green, up.green), mean(left.red, up.red), 255});
    }
  return b;
}

// Builds the cases afresh for each test, so no test sees another's pictures.
std::vector<Case> cases() {
  const core::Bgra red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  // Colour types are PNG's: 3 palette, 0 grey, 4 grey and alpha, 2 RGB, 6 RGBA. Five colours need
  // 3 bits, and since palette depths are 1, 2, 4 or 8, they expect 4. Grey 7 appears only
  // transparent, so one transparent grey can hold it. In the transparent-colour case, red is x * 5
  // + 1 ≤ 221 elsewhere, so {1, 2, 0} never appears opaque.
  std::vector<Case> rows = {
      {"two colours", drawn(97, 41, [&](int x, int y) { return (x + y) % 3 ? red : blue; }), 3, 1},
      {"five colours, two translucent", drawn(40, 40, [](int x, int y) {
         const int i = (x / 5 + y / 7) % 5;
         return core::Bgra{std::uint8_t(50 * i), std::uint8_t(9 * i), 200, std::uint8_t(i < 2 ? 60 + i : 255)}; }), 3, 4},
      {"black and white", drawn(33, 7, [](int x, int y) { return grey((x ^ y) & 1 ? 255 : 0); }), 0, 1},
      {"four greys", drawn(50, 20, [](int x, int y) { return grey(85 * ((x + y / 3) % 4)); }), 0, 2},
      {"sixteen greys", drawn(64, 8, [](int x, int) { return grey(17 * (x % 16)); }), 0, 4},
      {"grey ramp, one transparent grey", drawn(256, 64, [](int x, int y) { return x == 7 || y == 3 ? grey(7, 0) : grey(x); }), 0, 8},
      {"grey with alpha", drawn(64, 64, [](int x, int y) { return grey(x * 4, y * 4); }), 4, 8},
      {"opaque colours", drawn(45, 31, [](int x, int y) { return core::Bgra{noise(x, y), noise(y, x), std::uint8_t(x * 5), 255}; }), 2, 8},
      {"one transparent colour", drawn(45, 31, [](int x, int y) {
         return x % 9 == 0 ? core::Bgra{1, 2, 0, 0} : core::Bgra{noise(x, y), noise(y, x), std::uint8_t(x * 5 + 1), 255}; }), 2, 8},
      {"averages", averaging(80, 80), 2, 8, 1000},
      {"translucent colours", drawn(45, 31, [](int x, int y) { return core::Bgra{noise(x, y), std::uint8_t(y), noise(y, x), std::uint8_t(x * 3)}; }), 6, 8},
      {"one pixel", drawn(1, 1, [](int, int) { return core::Bgra{1, 2, 3, 4}; }), 6, 8},
  };
  // Corpus pictures take whatever type and depth fit, so -1 skips that check.
  for (const char* name : {"src_16.png", "src_48.png", "src_128.png"})
    rows.push_back({name, *core::decodePng(test::readFile(test::dataFile(name))), -1, -1});
  return rows;
}

core::ByteBuffer smallest(const core::Bitmap& b) { return core::encodeSmallestPng(b.data(), b.width(), b.height(), b.stride()); }

TEST(PngOptimizer, EachPictureInItsFewestBitsReadBackExactlyByLibpng) {
  for (const Case& c : cases()) {
    const core::ByteBuffer png = smallest(c.picture);
    // The bit depth is at byte 24 and the colour type at 25, after the 8-byte signature, the chunk
    // length, "IHDR", width and height. Bytes 0 to 26 must therefore exist.
    ASSERT_GT(png.size(), 26u) << c.name;
    if (c.colourType >= 0) {
      EXPECT_EQ(std::pair(int(png[25]), int(png[24])), std::pair(c.colourType, c.depth)) << c.name;
    }
    EXPECT_EQ(core::decodePngThroughLibpng(png), c.picture) << c.name;
    // Never larger than the fast writer's file, and for "averages" at most 1000 bytes.
    EXPECT_LE(png.size(), std::min(c.maxBytes, core::encodePng(c.picture)->size())) << c.name;
  }
  // An empty picture gives an empty buffer rather than a file.
  EXPECT_TRUE(smallest(core::Bitmap()).empty());
}

TEST(PngOptimizer, ReadBackExactlyByPillow) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  for (const Case& c : cases()) {
    // Every case overwrites the same file before Pillow reads it.
    test::writeFile(dir / "p.png", smallest(c.picture));
    const auto theirs = test::decodeWithPillow(dir / "p.png");
    // Sizes are checked first, so `at` and `pixel` stay inside both pictures.
    ASSERT_TRUE(theirs && theirs->width == c.picture.width() && theirs->height == c.picture.height()) << c.name;
    for (int y = 0; y < c.picture.height(); ++y)
      for (int x = 0; x < c.picture.width(); ++x) {
        const core::Bgra p = c.picture.pixel(x, y);
        // Pillow's pixel is in red, green, blue, alpha order, while `Bgra` fields are compared by
        // name.
        const std::uint8_t* q = theirs->at(x, y);
        ASSERT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{p.red, p.green, p.blue, p.alpha}))
            << c.name << ": " << x << "," << y;
      }
  }
}

}  // namespace
