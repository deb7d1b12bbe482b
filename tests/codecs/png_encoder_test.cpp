// The PNG writer's files read back pixel-exact by libpng (decodePng) and Pillow, at odd sizes,
// with and without alpha, with rows that make each filter win.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <set>
#include <thread>

#include "codecs/png_codec.h"
#include "codecs/png_encoder.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;

namespace {

// Bands of rows: noise (no filter wins), a horizontal ramp (Sub), a copy of the row above (Up)
// and a diagonal gradient (Paeth); alpha varied or all 255.
core::Bitmap banded(int w, int h, bool alpha) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245 + 12345;
      const auto n = static_cast<std::uint8_t>(seed >> 16), band = static_cast<std::uint8_t>(y / 4 % 4);
      const std::uint8_t v = band == 0 ? n : band == 1 ? std::uint8_t(x * 3) : band == 2 ? std::uint8_t(7 * (y / 4)) : std::uint8_t(x + 2 * y);
      b.setPixel(x, y, {v, std::uint8_t(v ^ band), std::uint8_t(255 - v), alpha ? std::uint8_t(v + x) : std::uint8_t(255)});
    }
  return b;
}

constexpr std::size_t kIdatAt = 8 + 25 + 13;  // after the signature and the IHDR and sRGB chunks

// The filtered rows, inflated from the IDAT of a file with one IDAT chunk (empty when they do
// not inflate to exactly their size).
std::vector<std::uint8_t> filteredRows(const core::ByteBuffer& png, int w, int h) {
  const std::size_t length = core::readBE32(png.data() + kIdatAt);
  std::vector<std::uint8_t> raw(std::size_t(h) * (4 * w + 1));
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const auto result = libdeflate_zlib_decompress(d, png.data() + kIdatAt + 8, length, raw.data(), raw.size(), nullptr);
  libdeflate_free_decompressor(d);
  if (result != LIBDEFLATE_SUCCESS) raw.clear();
  return raw;
}

std::set<int> filtersUsed(const core::ByteBuffer& png, int w, int h) {
  const std::vector<std::uint8_t> raw = filteredRows(png, w, h);
  std::set<int> filters;
  for (std::size_t at = 0; at < raw.size(); at += std::size_t(4 * w + 1)) filters.insert(raw[at]);
  return filters;
}

// A picture that repeats itself: 8 x 8 tiles of a few colours.
core::Bitmap tiled(int w, int h) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>((x / 8 * 37 + y / 8 * 11) % 5 * 50 + x % 8 * (y % 8));
      b.setPixel(x, y, {v, std::uint8_t(v / 2), std::uint8_t(255 - v), std::uint8_t(x / 8 % 2 ? 255 : 128)});
    }
  return b;
}

core::Bitmap noise(int w, int h) {
  core::Bitmap b(w, h, core::PixelFormat::Bits32);
  std::uint32_t seed = 99;
  for (std::uint8_t& byte : b.data()) byte = static_cast<std::uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  return b;
}

TEST(PngEncoder, ReadBackExactlyByLibpngAtEverySize) {
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {7, 17}, {33, 5}, {255, 18}, {256, 256}, {1024, 1024}})
    for (bool alpha : {false, true}) {
      const core::Bitmap picture = banded(w, h, alpha);
      const auto png = core::encodePng(picture);
      ASSERT_TRUE(png);
      const auto back = core::decodePng(*png);
      ASSERT_TRUE(back) << w << "x" << h;
      EXPECT_EQ(*back, picture) << w << "x" << h << (alpha ? " alpha" : "");
      if (w >= 33 && h >= 16) {
        EXPECT_EQ(filtersUsed(*png, w, h), (std::set<int>{0, 1, 2, 4})) << w;
      }
    }
  for (const core::Bitmap& picture : {tiled(512, 512), noise(300, 300), noise(1, 1)}) {
    const auto png = core::encodePng(picture);
    ASSERT_TRUE(png);
    EXPECT_EQ(core::decodePng(*png), picture) << picture.width();
  }
  // Indexed pictures are written as their 32-bit colours.
  core::Bitmap indexed = banded(9, 9, false);
  indexed.convertTo(core::PixelFormat::Bits4);
  core::Bitmap widened = indexed;
  widened.convertTo(core::PixelFormat::Bits32);
  EXPECT_EQ(core::decodePng(*core::encodePng(indexed)), widened);
  EXPECT_FALSE(core::encodePng(core::Bitmap()));
}

TEST(PngEncoder, APictureEncodedAgainGetsItsOwnFile) {
  // Encoded files are remembered for equal pictures: one byte changed, or the same bytes in
  // another shape, is a different picture.
  const core::Bitmap first = banded(16, 16, true);
  core::Bitmap changed = first;
  changed.data()[517] ^= 1;
  const core::Bitmap tall = [&] {
    core::Bitmap b(8, 32, core::PixelFormat::Bits32);
    b.data() = first.data();
    return b;
  }();
  for (const core::Bitmap* p : std::initializer_list<const core::Bitmap*>{&first, &changed, &tall, &first, &changed, &tall}) {
    const auto png = core::encodePng(*p);
    ASSERT_TRUE(png);
    EXPECT_EQ(core::decodePng(*png), *p);
  }
}

TEST(PngEncoder, ThePictureDecidesTheFile) {
  // The compressor's state is kept on each thread between pictures: a picture's file must not
  // depend on what was encoded before, nor on the thread (pictures over 256 pixels, which the
  // encoding memo does not keep).
  const core::Bitmap a = banded(300, 300, true), b = tiled(320, 320);
  const auto first = core::encodePng(a);
  ASSERT_TRUE(first && core::encodePng(b));
  EXPECT_EQ(core::encodePng(a), first);
  std::optional<core::ByteBuffer> elsewhere;
  std::thread([&] { elsewhere = core::encodePng(a); }).join();
  EXPECT_EQ(elsewhere, first);
}

TEST(PngEncoder, PicturesThatRepeatThemselvesGetTheShorterStream) {
  // Where the rows compress to under an eighth, the stream must be no longer than libdeflate's
  // level 1 makes of the same filtered rows.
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

TEST(PngEncoder, ReadBackExactlyByPillow) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  for (const auto& [w, h] : {std::pair{1, 1}, {31, 20}, {1024, 1024}}) {
    const core::Bitmap picture = banded(w, h, w != 31);
    test::writeFile(dir / "p.png", *core::encodePng(picture));
    const auto theirs = test::decodeWithPillow(dir / "p.png");
    ASSERT_TRUE(theirs) << w;
    ASSERT_EQ(theirs->width, w);
    ASSERT_EQ(theirs->height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const core::Bgra p = picture.pixel(x, y);
        const std::uint8_t* q = theirs->at(x, y);
        ASSERT_EQ((std::array<int, 4>{q[0], q[1], q[2], q[3]}), (std::array<int, 4>{p.red, p.green, p.blue, p.alpha}))
            << w << ": " << x << "," << y;
      }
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

}  // namespace
