// The plain-PNG reader against libpng: on files built by hand with every filter, on every PNG in
// the corpus, and on damaged copies, where it must either step aside or read what libpng reads.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <filesystem>

#include "codecs/png_codec.h"
#include "codecs/png_plain_reader.h"
#include "support/shared_data.h"

using namespace vexilo;

namespace {

void putChunk(core::ByteBuffer& png, const char* type, core::Bytes body) {
  core::appendBE32(png, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  core::appendBE32(png, libdeflate_crc32(0, png.data() + start, body.size() + 4));
}

// A PNG of `width` x 6 pixels (RGB or RGBA) whose rows use the filters None, Sub, Up, Average,
// Paeth and Paeth again over arbitrary bytes, its zlib stream cut into IDAT chunks of `cut`
// bytes, with a text chunk before and after them.
core::ByteBuffer handMade(int width, bool alpha, std::size_t cut) {
  const std::size_t row = std::size_t(width) * (alpha ? 4 : 3) + 1;
  core::ByteBuffer raw(row * 6);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = i % row == 0 ? std::min<std::uint8_t>(4, std::uint8_t(i / row)) : std::uint8_t(i * 37 + i / 7);
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  core::ByteBuffer z(libdeflate_zlib_compress_bound(c, raw.size()));
  z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
  libdeflate_free_compressor(c);
  core::ByteBuffer png(core::kPngSignature.begin(), core::kPngSignature.end()), ihdr;
  core::appendBE32(ihdr, static_cast<std::uint32_t>(width));
  core::appendBE32(ihdr, 6);
  ihdr.insert(ihdr.end(), {8, std::uint8_t(alpha ? 6 : 2), 0, 0, 0});
  putChunk(png, "IHDR", ihdr);
  const core::ByteBuffer text = {'K', 'e', 'y', 0, 'v'};
  putChunk(png, "tEXt", text);
  for (std::size_t at = 0; at < z.size(); at += cut) putChunk(png, "IDAT", core::Bytes(z).subspan(at, std::min(cut, z.size() - at)));
  putChunk(png, "tEXt", text);
  putChunk(png, "IEND", {});
  return png;
}

// Whether the plain reader, where it reads the file at all, reads what libpng reads.
::testing::AssertionResult agrees(core::Bytes png) {
  const auto plain = core::readPlainPng(png, false);
  if (!plain) return ::testing::AssertionSuccess();
  const auto libpng = core::decodePngThroughLibpng(png, false);
  if (libpng && *libpng == *plain) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << (libpng ? "other pixels than libpng's" : "a picture where libpng finds none");
}

}  // namespace

TEST(PlainPngReader, ReadsEveryFilterAsLibpngDoesAndLeavesDamagedCopiesToIt) {
  for (const int width : {1, 2, 5, 33})
    for (const bool alpha : {false, true})
      for (const std::size_t cut : {std::size_t{7}, std::size_t{100000}}) {
        const core::ByteBuffer png = handMade(width, alpha, cut);
        const auto plain = core::readPlainPng(png, false);
        EXPECT_TRUE(plain && plain == core::decodePngThroughLibpng(png, false)) << width << (alpha ? " RGBA" : " RGB") << " cut " << cut;
      }
  const core::ByteBuffer png = handMade(5, true, 40);
  // Every byte changed in turn, each chunk's CRC made right again so that the damage reaches
  // the header fields, the zlib stream and the filter bytes; then every shorter length.
  for (std::size_t at = 8; at < png.size(); ++at)
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      core::ByteBuffer copy = png;
      copy[at] ^= flip;
      for (std::size_t pos = 8; pos + 12 <= copy.size();) {
        const std::size_t length = core::readBE32(png.data() + pos);  // the intact layout
        core::writeBE32(copy.data() + pos + 8 + length, libdeflate_crc32(0, copy.data() + pos + 4, length + 4));
        pos += length + 12;
      }
      EXPECT_TRUE(agrees(copy)) << "byte " << at << " ^ " << int(flip);
    }
  for (std::size_t n = 0; n < png.size(); ++n) EXPECT_FALSE(core::readPlainPng(core::Bytes(png).first(n), false)) << n;
  // A chunk between two IDAT chunks: libpng reads no further than the first run of them.
  const std::size_t secondIdat = 33 + 17 + 52;  // signature and IHDR, tEXt, the first IDAT
  ASSERT_TRUE(std::equal(png.begin() + secondIdat + 4, png.begin() + secondIdat + 8, "IDAT"));
  core::ByteBuffer split(png.begin(), png.begin() + secondIdat);
  putChunk(split, "tEXt", core::ByteBuffer{'K', 0, 'v'});
  split.insert(split.end(), png.begin() + secondIdat, png.end());
  EXPECT_TRUE(agrees(split));
  // A gamma chunk changes the pixels libpng gives: such files are libpng's.
  core::ByteBuffer gamma(png.begin(), png.begin() + 33);
  putChunk(gamma, "gAMA", core::ByteBuffer{0, 0, 0x9C, 0x40});
  gamma.insert(gamma.end(), png.begin() + 33, png.end());
  EXPECT_FALSE(core::readPlainPng(gamma, false));
  EXPECT_TRUE(core::decodePngThroughLibpng(gamma, false));
}

TEST(PlainPngReader, AgreesWithLibpngOnEveryPngOfTheCorpus) {
  VEXILO_REQUIRE_SHARED();
  int plain = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sharedDir() / "corpus")) {
    if (!entry.is_regular_file()) continue;
    const core::ByteBuffer file = test::readFile(entry.path());
    const core::Bytes bytes(file);
    for (std::size_t at = 0; at + 8 <= bytes.size(); ++at) {
      if (!core::isPng(bytes.subspan(at))) continue;
      EXPECT_TRUE(agrees(bytes.subspan(at))) << entry.path() << " at " << at;
      plain += core::readPlainPng(bytes.subspan(at), false).has_value();
    }
  }
  EXPECT_GE(plain, 300);  // most icons' PNGs are plain
}
