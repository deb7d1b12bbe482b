// JPEG 2000 files of a palette, whose components change while they are decoded.
#include <gtest/gtest.h>

#include "codecs/jpeg2000_codec.h"
#include "support/shared_data.h"

using namespace vexilo;

// Indices 0 to 3 into entries of 40e + c in column c: three columns are red, green and blue;
// one left of a grey and alpha picture is its grey, opaque; 38-bit entries are refused.
TEST(Jpeg2000, PalettesReadAsTheirEntriesOrAreRefused) {
  const auto entries = [](bool colour) {
    core::Bitmap b(3, 2, core::PixelFormat::Bits32);
    for (int i = 0; i < 6; ++i) {
      const auto e = static_cast<std::uint8_t>(40 * (i % 4));
      b.setPixel(i % 3, i / 3, {std::uint8_t(e + 2 * colour), std::uint8_t(e + colour), e, 255});
    }
    return std::optional(b);
  };
  for (const auto& [name, expected] : {std::pair{"palette_rgb.jp2", entries(true)},
                                       {"palette_of_two.jp2", entries(false)},
                                       {"palette_38bit.jp2", std::nullopt}})
    EXPECT_EQ(core::decodeJpeg2000(test::readFile(test::dataFile(name))), expected) << name;
}
