// Coded pictures the depth rule would throw away are not decoded; the header sizes that decide
// it agree with the decoders over the corpus, and damaged headers tell nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/coded_picture_size.h"
#include "codecs/jpeg2000_codec.h"
#include "codecs/png_codec.h"
#include "mac/icns.h"
#include "support/icns_builder.h"
#include "support/pictures.h"
#include "support/shared_data.h"

using namespace vexilo;

namespace {

int picturesOfWidth(const core::DecodedFamily& family, int width) {
  return static_cast<int>(std::count_if(family.pictures.begin(), family.pictures.end(), [&](const auto& p) {
    return p.bitmap.width() == width && p.bitmap.format() == core::PixelFormat::Bits32;
  }));
}

}  // namespace

TEST(SkippedDecodes, OnlyPicturesNoSlotNorPasteboardWouldKeep) {
  const auto png = [](int side, int seed) { return *core::encodePng(test::pattern(side, side + seed)); };
  // ic14 (1024) after ic10, ic09 (512) after ic13: the first of each size is decoded alone.
  const auto white = [](int side) { return *core::encodePng(test::solid(side, side, core::PixelFormat::Bits32, core::kWhite)); };
  const auto big = mac::decodeIcns(test::icnsFile({test::record("ic13", png(512, 0)), test::record("ic10", png(1024, 0)),
                                                   test::record("ic14", white(1024)), test::record("ic09", white(512))}));
  EXPECT_EQ(picturesOfWidth(big, 1024), 1);
  ASSERT_EQ(picturesOfWidth(big, 512), 1);
  EXPECT_EQ(big.pictures[0].bitmap, test::pattern(512, 512));
  // A second 32-pixel picture still goes to the pasteboard, so it is decoded.
  const auto small = mac::decodeIcns(test::icnsFile({test::record("ic05", png(32, 0)), test::record("ic11", png(32, 0))}));
  EXPECT_EQ(picturesOfWidth(small, 32), 2);
}

TEST(SkippedDecodes, HeaderSizesAgreeWithTheDecoders) {
  VEXILO_REQUIRE_SHARED();
  int coded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::sharedDir() / "corpus/icns")) {
    if (!entry.is_regular_file()) continue;
    const core::ByteBuffer file = test::readFile(entry.path());
    for (std::size_t pos = 8; core::inRange(file.size(), pos, 8);) {
      const std::size_t length = core::readBE32(file.data() + pos + 4);
      if (length < 8 || !core::inRange(file.size(), pos, length)) break;
      const core::Bytes data = core::Bytes(file).subspan(pos + 8, length - 8);
      pos += length;
      const auto picture = core::isPng(data) ? core::decodePng(data) : core::decodeJpeg2000(data);
      if (!picture) continue;
      ++coded;
      const auto size = core::codedPictureSize(data);
      ASSERT_TRUE(size) << entry.path();
      EXPECT_EQ(size->width, picture->width()) << entry.path();
      EXPECT_EQ(size->height, picture->height()) << entry.path();
      // Every cut of the header tells nothing or the same.
      for (std::size_t cut = 0; cut < std::min<std::size_t>(data.size(), 200); cut += 3) {
        const auto partial = core::codedPictureSize(data.first(cut));
        EXPECT_TRUE(!partial || (partial->width == size->width && partial->height == size->height));
      }
    }
  }
  EXPECT_GE(coded, 15);  // PNG and JP2 elements alike
}
