// The PNG writers' files read back pixel-exact by libpng: the fast writer's at odd sizes, with
// and without alpha, with rows that make each filter win; the smallest writer's with each kind
// of picture in the fewest bits that hold it, never larger than the fast writer's.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <functional>
#include <set>
#include <thread>

#include "codecs/png_codec.h"
#include "codecs/png_encoder.h"
#include "codecs/png_optimizer.h"
#include "support/shared_data.h"

using namespace vexilo;

namespace {

core::Bitmap drawn(int w, int h, const std::function<core::Bgra(int, int)>& colour) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, colour(x, y));
  return b;
}

std::uint8_t noise(int x, int y) { return static_cast<std::uint8_t>((x * 2654435761u + y * 40503u) >> 13); }
core::Bgra grey(int v, int a = 255) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), std::uint8_t(a)}; }

// Bands of rows: noise (no filter wins), a horizontal ramp (Sub), a copy of the row above (Up)
// and a diagonal gradient (Paeth); alpha varied or all 255.
core::Bitmap banded(int w, int h, bool alpha) {
  std::uint32_t seed = 12345;
  return drawn(w, h, [&seed, alpha](int x, int y) {
    seed = seed * 1103515245 + 12345;
    const auto band = static_cast<std::uint8_t>(y / 4 % 4);
    const std::uint8_t v = band == 0 ? static_cast<std::uint8_t>(seed >> 16) : band == 1 ? std::uint8_t(x * 3) : band == 2 ? std::uint8_t(7 * (y / 4)) : std::uint8_t(x + 2 * y);
    return core::Bgra{v, std::uint8_t(v ^ band), std::uint8_t(255 - v), alpha ? std::uint8_t(v + x) : std::uint8_t(255)};
  });
}

// A picture that repeats itself: 8 x 8 tiles of a few colours.
core::Bitmap tiled(int w, int h) {
  return drawn(w, h, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>((x / 8 * 37 + y / 8 * 11) % 5 * 50 + x % 8 * (y % 8));
    return core::Bgra{v, std::uint8_t(v / 2), std::uint8_t(255 - v), std::uint8_t(x / 8 % 2 ? 255 : 128)};
  });
}

constexpr std::size_t kIdatAt = 8 + 25 + 13;  // after the signature and the IHDR and sRGB chunks

// The filtered rows, inflated from the IDAT of a file with one IDAT chunk (empty when they do
// not inflate to exactly their size).
std::vector<std::uint8_t> filteredRows(const core::ByteBuffer& png, int w, int h) {
  std::vector<std::uint8_t> raw(std::size_t(h) * (4 * w + 1));
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const auto result = libdeflate_zlib_decompress(d, png.data() + kIdatAt + 8, core::readBE32(png.data() + kIdatAt), raw.data(),
                                                 raw.size(), nullptr);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS) raw.clear();
  return raw;
}

// Each pixel the mean of the ones to its left and above, which the Average filter makes zeros.
core::Bitmap averaging(int w, int h) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const core::Bgra left = x ? b.pixel(x - 1, y) : core::Bgra{noise(0, y), noise(y, 0), 0, 255};
      const core::Bgra up = y ? b.pixel(x, y - 1) : core::Bgra{noise(x, 0), 0, noise(0, x), 255};
      const auto mean = [](int a, int c) { return std::uint8_t((a + c) / 2); };
      b.setPixel(x, y, {mean(left.blue, up.blue), mean(left.green, up.green), mean(left.red, up.red), 255});
    }
  return b;
}

}  // namespace

TEST(PngEncoder, ReadBackExactlyByLibpngAtEverySize) {
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {7, 17}, {33, 5}, {255, 18}, {256, 256}, {1024, 1024}})
    for (bool alpha : {false, true}) {
      const core::Bitmap picture = banded(w, h, alpha);
      const auto png = core::encodePng(picture);
      ASSERT_TRUE(png);
      EXPECT_EQ(core::decodePngThroughLibpng(*png), picture) << w << "x" << h << (alpha ? " alpha" : "");
      if (w >= 33 && h >= 16) {
        std::set<int> filters;
        const std::vector<std::uint8_t> raw = filteredRows(*png, w, h);
        for (std::size_t at = 0; at < raw.size(); at += std::size_t(4 * w + 1)) filters.insert(raw[at]);
        EXPECT_EQ(filters, (std::set<int>{0, 1, 2, 4})) << w;
      }
    }
  const core::Bitmap noisy = drawn(300, 300, [](int x, int y) { return core::Bgra{noise(x, y), noise(y, x), noise(x + 1, y), noise(x, y + 1)}; });
  for (const core::Bitmap& picture : {tiled(512, 512), noisy}) EXPECT_EQ(core::decodePngThroughLibpng(*core::encodePng(picture)), picture);
  // Indexed pictures are written as their 32-bit colours.
  core::Bitmap indexed = banded(9, 9, false);
  indexed.convertTo(core::PixelFormat::Bits4);
  core::Bitmap widened = indexed;
  widened.convertTo(core::PixelFormat::Bits32);
  EXPECT_EQ(core::decodePngThroughLibpng(*core::encodePng(indexed)), widened);
  EXPECT_FALSE(core::encodePng(core::Bitmap()));
}

// Encoded files are remembered for equal pictures: one byte changed, or the same bytes in another
// shape, is a different picture. The compressor's state is kept on each thread between pictures:
// a picture's file must not depend on what was encoded before, nor on the thread (pictures over
// 256 pixels, which the memo does not keep).
TEST(PngEncoder, ThePictureAloneDecidesTheFile) {
  const core::Bitmap first = banded(16, 16, true);
  core::Bitmap changed = first, tall(8, 32, core::PixelFormat::Bits32);
  changed.data()[517] ^= 1;
  tall.data() = first.data();
  for (const core::Bitmap* p : std::initializer_list<const core::Bitmap*>{&first, &changed, &tall, &first, &changed, &tall})
    EXPECT_EQ(core::decodePng(*core::encodePng(*p)), *p);
  const core::Bitmap a = banded(300, 300, true);
  const auto once = core::encodePng(a);
  ASSERT_TRUE(once && core::encodePng(tiled(320, 320)));
  EXPECT_EQ(core::encodePng(a), once);
  std::optional<core::ByteBuffer> elsewhere;
  std::thread([&] { elsewhere = core::encodePng(a); }).join();
  EXPECT_EQ(elsewhere, once);
}

// Where the rows compress to under an eighth, the stream must be no longer than libdeflate's
// level 1 makes of the same filtered rows.
TEST(PngEncoder, PicturesThatRepeatThemselvesGetTheShorterStream) {
  for (const core::Bitmap& picture : {tiled(512, 512), tiled(256, 64)}) {
    const auto png = core::encodePng(picture);
    ASSERT_TRUE(png);
    const std::vector<std::uint8_t> raw = filteredRows(*png, picture.width(), picture.height());
    ASSERT_FALSE(raw.empty());
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    std::vector<std::uint8_t> theirs(libdeflate_zlib_compress_bound(c, raw.size()));
    const std::size_t theirBytes = libdeflate_zlib_compress(c, raw.data(), raw.size(), theirs.data(), theirs.size());
    libdeflate_free_compressor(c);
    EXPECT_LE(core::readBE32(png->data() + kIdatAt), theirBytes) << picture.width();
  }
}

// The sRGB chunk (perceptual) right after IHDR, its CRC as PNG files carry it; none once turned
// off, the rest of the file the same.
TEST(PngEncoder, MarksItsColoursSrgbUnlessTurnedOff) {
  const core::ByteBuffer marked = *core::encodePng(banded(5, 3, true));
  EXPECT_EQ(core::ByteBuffer(marked.begin() + 33, marked.begin() + 46),
            (core::ByteBuffer{0, 0, 0, 1, 's', 'R', 'G', 'B', 0, 0xAE, 0xCE, 0x1C, 0xE9}));
  core::setPngSrgbChunk(false);
  const core::ByteBuffer bare = *core::encodePng(banded(5, 3, true));
  core::setPngSrgbChunk(true);
  core::ByteBuffer expected = marked;
  expected.erase(expected.begin() + 33, expected.begin() + 46);
  EXPECT_EQ(bare, expected);
}

// Each kind of picture in IHDR's colour type and depth (-1: any); `maxBytes` where one filter
// turns the rows into zeros.
TEST(PngOptimizer, EachPictureInItsFewestBitsReadBackExactlyByLibpng) {
  const core::Bgra red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  struct Case {
    const char* name;
    core::Bitmap picture;
    int colourType, depth;
    std::size_t maxBytes = SIZE_MAX;
  };
  std::vector<Case> cases = {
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
  for (const char* name : {"src_16.png", "src_48.png", "src_128.png"})
    cases.push_back({name, *core::decodePng(test::readFile(test::dataFile(name))), -1, -1});
  for (const Case& c : cases) {
    const core::Bitmap& b = c.picture;
    const core::ByteBuffer png = core::encodeSmallestPng(b.data(), b.width(), b.height(), b.stride());
    ASSERT_GT(png.size(), 26u) << c.name;
    EXPECT_TRUE(c.colourType < 0 || (png[25] == c.colourType && png[24] == c.depth)) << c.name;
    EXPECT_EQ(core::decodePngThroughLibpng(png), b) << c.name;
    EXPECT_LE(png.size(), std::min(c.maxBytes, core::encodePng(b)->size())) << c.name;
  }
  EXPECT_TRUE(core::encodeSmallestPng(core::Bitmap().data(), 0, 0, 0).empty());
}
