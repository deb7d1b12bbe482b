// The app-icon grid measured on the pictures made: the shape's box, its corner on the diagonal,
// its shadow, pictures that are not square; and menu-bar templates' alpha worked out by hand.
#include <gtest/gtest.h>

#include "imageops/app_icon_shape.h"

using namespace vexilo;
using core::Bgra;
using imageops::ArtworkFit;

TEST(AppIconShape, TheGridsRoundedSquareOverItsShadowAndPicturesFittedInIt) {
  // 400 x 200, red with a blue band down its left tenth: its corners' mean is half blue, half red.
  constexpr Bgra kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255}, kHalf{128, 0, 128, 255}, kNone{};
  core::Bitmap wide(400, 200, core::PixelFormat::Bits32);
  for (int i = 0; i < 400 * 200; ++i) wide.setPixel(i % 400, i / 400, i % 400 < 40 ? kBlue : kRed);
  const struct {
    ArtworkFit fit;
    int pad;
    std::vector<std::tuple<int, int, Bgra>> probes;
  } cases[] = {
      // Nothing outside the 100-point margin; opaque inside each edge's mid-point; the band kept
      // 2.06 times wider; above the picture, its background.
      {ArtworkFit::Contain, 0, {{0, 0, kNone}, {1023, 1023, kNone}, {50, 512, kNone}, {974, 512, kNone}, {512, 60, kNone},
                                {110, 110, kNone}, {100, 512, kBlue}, {923, 512, kRed}, {512, 923, kHalf}, {512, 200, kHalf},
                                {130, 512, kBlue}, {512, 512, kRed}}},
      {ArtworkFit::Cover, 0, {{130, 512, kRed}, {512, 200, kRed}, {512, 100, kRed}}},  // the band cropped away
      {ArtworkFit::Contain, 25, {{150, 512, kHalf}, {215, 512, kBlue}}},              // the box starts at 512 - 309
  };
  for (const auto& c : cases) {
    const core::Bitmap icon = imageops::placeInAppIconShape(wide, 1024, c.fit, c.pad);
    for (const auto& [x, y, expected] : c.probes) EXPECT_EQ(icon.pixel(x, y), expected) << x << "," << y << " pad " << c.pad;
    // The shadow alone beside the shape's box, and below it.
    EXPECT_TRUE(icon.pixel(99, 512).alpha < 128 && icon.pixel(924, 512).alpha < 128);
    EXPECT_TRUE(icon.pixel(512, 935).alpha > 20 && icon.pixel(512, 935).alpha < 80);
  }
  // The continuous corner meets the diagonal at 512 - 412 / 2^(1/5) = 153.33.
  const std::vector<std::uint8_t> cover = imageops::appIconShapeCoverage(1024);
  const auto at = [&](int k) { return int(cover[static_cast<std::size_t>(k) * 1025]); };
  EXPECT_TRUE(at(152) == 0 && at(153) > 100 && at(153) < 255 && at(154) == 255 && at(870) == at(153)) << at(153);
}

TEST(MenuBarTemplate, AlphaIsAlphaTimesOneLessLuminance) {
  // {blue, green, red, alpha} and the alpha expected with the Rec. 709 weights: 255 * 0.7874 =
  // 200.79, 200 * 0.2848 = 56.96, 100 * 0.9278 = 92.78.
  const std::pair<Bgra, int> cases[] = {{{0, 0, 0, 255}, 255}, {{255, 255, 255, 255}, 0}, {{128, 128, 128, 255}, 127},
                                        {{0, 0, 255, 255}, 201}, {{0, 255, 0, 200}, 57},    {{255, 0, 0, 100}, 93}};
  core::Bitmap picture(6, 1, core::PixelFormat::Bits32);
  for (int i = 0; i < 6; ++i) picture.setPixel(i, 0, cases[i].first);
  const core::Bitmap made = imageops::templateFromPicture(picture);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(made.pixel(i, 0), (Bgra{0, 0, 0, std::uint8_t(cases[i].second)})) << i;
}
