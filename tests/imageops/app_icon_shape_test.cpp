// The app-icon grid measured on the pictures made: the shape's box, its corner on the diagonal,
// its shadow, pictures that are not square; and menu-bar templates' alpha worked out by hand.
#include <gtest/gtest.h>

#include "imageops/app_icon_shape.h"

using namespace vexilo;
using core::Bgra;
using core::Bitmap;
using core::PixelFormat;
using imageops::ArtworkFit;

namespace {

constexpr Bgra kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

Bitmap solid(int w, int h, Bgra c) {
  Bitmap b(w, h, PixelFormat::Bits32);
  b.fill(c);
  return b;
}

}  // namespace

TEST(AppIconShape, FillsTheGridsRoundedSquareWithItsShadowBelow) {
  const Bitmap icon = imageops::placeInAppIconShape(solid(300, 300, kRed), 1024, ArtworkFit::Contain, 0);
  ASSERT_EQ(icon.width(), 1024);
  const auto alpha = [&](int x, int y) { return int(icon.pixel(x, y).alpha); };
  // Outside the 100-point margin: nothing, but for the shadow under the bottom edge.
  for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}, {50, 512}, {974, 512}, {512, 60}, {110, 110}})
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  EXPECT_GT(alpha(512, 935), 20);
  EXPECT_LT(alpha(512, 935), 80);
  // Opaque red at the centre and just inside each edge's mid-point.
  for (auto [x, y] : {std::pair{512, 512}, {100, 512}, {923, 512}, {512, 100}, {512, 923}})
    EXPECT_EQ(icon.pixel(x, y), kRed) << x << "," << y;
  // The shape's box on the middle row: 100 to 923 opaque, the shadow alone beside it.
  EXPECT_LT(alpha(99, 512), 128);
  EXPECT_LT(alpha(924, 512), 128);
  // The continuous corner meets the diagonal at 512 - 412 / 2^(1/5) = 153.33.
  const std::vector<std::uint8_t> cover = imageops::appIconShapeCoverage(1024);
  const auto at = [&](int k) { return int(cover[static_cast<std::size_t>(k) * 1024 + static_cast<std::size_t>(k)]); };
  EXPECT_TRUE(at(152) == 0 && at(153) > 100 && at(153) < 255 && at(154) == 255) << at(152) << " " << at(153) << " " << at(154);
  EXPECT_EQ(at(1023 - 153), at(153));
}

TEST(AppIconShape, PicturesNotSquareAndPaddingFitTheBoxAsAsked) {
  // 400 x 200, red with a blue band down its left tenth: the corners' mean is half blue, half red.
  Bitmap wide = solid(400, 200, kRed);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 40; ++x) wide.setPixel(x, y, kBlue);
  constexpr Bgra kHalf{128, 0, 128, 255};
  // A green square in a red frame: padding shows the frame's colour around it.
  Bitmap framed = solid(100, 100, kRed);
  for (int y = 1; y < 99; ++y)
    for (int x = 1; x < 99; ++x) framed.setPixel(x, y, kGreen);
  struct Probe {
    int x, y;
    Bgra expected;
  };
  const struct {
    const Bitmap& artwork;
    ArtworkFit fit;
    int pad;
    std::vector<Probe> probes;
  } cases[] = {
      // The band kept, 2.06 times wider; above the picture, its background.
      {wide, ArtworkFit::Contain, 0, {{130, 512, kBlue}, {512, 200, kHalf}, {512, 512, kRed}}},
      {wide, ArtworkFit::Cover, 0, {{130, 512, kRed}, {512, 200, kRed}}},  // the band cropped away
      {framed, ArtworkFit::Contain, 0, {{150, 512, kGreen}}},
      {framed, ArtworkFit::Contain, 25, {{150, 512, kRed}, {250, 512, kGreen}}},  // the box starts at 512 - 309
  };
  for (const auto& c : cases) {
    const Bitmap icon = imageops::placeInAppIconShape(c.artwork, 1024, c.fit, c.pad);
    for (const Probe& p : c.probes) {
      const Bgra got = icon.pixel(p.x, p.y);
      EXPECT_EQ(got, p.expected) << p.x << "," << p.y << " pad " << c.pad << ": " << int(got.blue) << " "
                                 << int(got.green) << " " << int(got.red) << " " << int(got.alpha);
    }
  }
}

TEST(MenuBarTemplate, AlphaIsAlphaTimesOneLessLuminance) {
  // {blue, green, red, alpha} and the alpha expected, worked out with the Rec. 709 weights.
  const std::pair<Bgra, int> cases[] = {
      {{0, 0, 0, 255}, 255},        {{255, 255, 255, 255}, 0},  {{128, 128, 128, 255}, 127},
      {{0, 0, 255, 255}, 201},      // 255 * 0.7874 = 200.79
      {{0, 255, 0, 200}, 57},       // 200 * 0.2848 = 56.96
      {{255, 0, 0, 100}, 93},       // 100 * 0.9278 = 92.78
      {{40, 40, 40, 0}, 0},
  };
  Bitmap picture(static_cast<int>(std::size(cases)), 1, PixelFormat::Bits32);
  for (int i = 0; i < picture.width(); ++i) picture.setPixel(i, 0, cases[i].first);
  const Bitmap made = imageops::templateFromPicture(picture);
  for (int i = 0; i < picture.width(); ++i)
    EXPECT_EQ(made.pixel(i, 0), (Bgra{0, 0, 0, static_cast<std::uint8_t>(cases[i].second)})) << i;
}
