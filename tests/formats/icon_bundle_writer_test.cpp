// Layered macOS icons written: icon.json laid out as the authoring tool lays it out, the layers
// beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/png_codec.h"
#include "core/file_io.h"
#include "formats/icon_bundle.h"
#include "formats/icon_bundle_writer.h"
#include "imageops/app_icon_shape.h"
#include "support/fake_prompter.h"
#include "support/save_command.h"
#include "support/temp_dir.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// Expected text for one group, with the writer's exact indentation: the given
// hidden-specializations entries, one layer whose image-name adds ".png" to its name, the given
// scale, zero translation and a shadow of kind none.
std::string group(std::string_view hidden, std::string_view image, std::string_view scale) {
  return std::string(R"(    {
      "hidden-specializations" : [
)") + std::string(hidden) + R"(
      ],
      "layers" : [
        {
          "image-name" : ")" + std::string(image) + R"(.png",
          "name" : ")" + std::string(image) + R"(",
          "position" : {
            "scale" : )" + std::string(scale) + R"(,
            "translation-in-points" : [
              0,
              0
            ]
          }
        }
      ],
      "shadow" : {
        "kind" : "none",
        "opacity" : 0.5
      }
    })";
}

}  // namespace

// Exact text is compared, so key order, indentation and number forms must all match.
TEST(IconBundleWriter, JsonKeepsTheToolsLayoutKeyOrderAndNumberForms) {
  const std::string expected = R"({
  "fill" : {
    "solid" : "srgb:1.00000,0.50196,0.00000,1.00000"
  },
  "groups" : [
)" + group(R"(        {
          "value" : true
        },
        {
          "appearance" : "dark",
          "value" : false
        })", "icon-dark", "1") + ",\n" +
                               group(R"(        {
          "appearance" : "dark",
          "value" : true
        })", "icon", "2") + R"(
  ],
  "supported-platforms" : {
    "squares" : "shared"
  }
})";
  // Bgra{0,128,255,255} is red 255, green 128, blue 0, written as 1.00000, 128/255 = 0.50196 and
  // 0.00000. The scale is 1024 divided by the picture's side: 2 for the 512-pixel light picture, 1
  // for the 1024-pixel dark one. The dark layer is listed first, hidden by default and shown in
  // dark; the light layer is hidden in dark.
  EXPECT_EQ(formats::iconBundleJson("icon.png", 512, "icon-dark.png", 1024, core::Bgra{0, 128, 255, 255}), expected);
  // Without a dark picture or a colour, the fill is "none", the only group has no
  // hidden-specializations, and the scale 1024/1536 is written with every digit.
  const std::string plain = formats::iconBundleJson("icon.png", 1536, std::nullopt, 0, std::nullopt);
  EXPECT_TRUE(plain.starts_with("{\n  \"fill\" : \"none\",\n  \"groups\" : [\n    {\n      \"layers\"")) << plain;
  EXPECT_NE(plain.find("\"scale\" : 0.6666666666666666,"), std::string::npos) << plain;
}

TEST(IconBundleWriter, SaveWritesTheLargestPictureAndTheDarkOneAsLayers) {
  test::TempDir dir;
  core::IconSet board;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};
  // An empty board is refused, and no bundle is left behind.
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, (dir / "none.icon").string()), core::Outcome::Refused);
  EXPECT_FALSE(fs::exists(dir / "none.icon"));
  core::Bitmap light(256, 256, core::PixelFormat::Bits32), dark(512, 512, core::PixelFormat::Bits32);
  // Alpha 200 checks that the light layer's colour survives the PNG round trip unchanged.
  light.fill({10, 20, 30, 200});
  dark.fill({200, 100, 50, 255});
  board.offerBitmap(core::SlotId::ic256, light);
  board.editDark().offerBitmap(core::SlotId::ic512, dark);
  const fs::path bundle = dir / "App.icon";
  ASSERT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, bundle.string()), core::Outcome::Written);
  // Each layer file must decode equal to the board picture it came from.
  for (const auto& [name, picture] : {std::pair{"icon.png", light}, std::pair{"icon-dark.png", dark}}) {
    const auto bytes = core::readFileBytes((bundle / "Assets" / name).string());
    ASSERT_TRUE(bytes) << name;
    EXPECT_EQ(core::decodePng(*bytes), picture) << name;
  }
  const auto json = core::readFileBytes((bundle / "icon.json").string());
  ASSERT_TRUE(json);
  // icon.json must match the writer's text for the sizes actually saved: 256 light, 512 dark, no
  // fill colour.
  EXPECT_EQ(std::string(json->begin(), json->end()), formats::iconBundleJson("icon.png", 256, "icon-dark.png", 512, std::nullopt));
  // A bundle there is replaced only after the question.
  prompter.answers.push_back(false);
  EXPECT_EQ(test::runSave(ctx, core::Command::SaveIconBundle, bundle.string()), core::Outcome::Cancelled);
}

// Pictures already in the macOS shape (as --macos-shape makes them) read back from the bundle as
// they were, away from the shape's edge, in both looks.
TEST(IconBundleWriter, ShapedPicturesReadBackTheSameInBothLooks) {
  test::TempDir dir;
  core::IconSet board;
  core::Bitmap light(256, 256, core::PixelFormat::Bits32), dark(256, 256, core::PixelFormat::Bits32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      light.setPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 200, 255});
      dark.setPixel(x, y, {40, std::uint8_t(x / 2), std::uint8_t(y / 3), 255});
    }
  // Both pictures are placed whole (Contain) in the 1024-pixel shape before the bundle is written.
  const core::Bitmap shapedLight = imageops::placeInAppIconShape(light, 1024, imageops::ArtworkFit::Contain, 0);
  const core::Bitmap shapedDark = imageops::placeInAppIconShape(dark, 1024, imageops::ArtworkFit::Contain, 0);
  board.offerBitmap(core::SlotId::ic1024, shapedLight);
  board.editDark().offerBitmap(core::SlotId::ic1024, shapedDark);
  formats::EncodeRequest request;
  request.path = (dir / "Round.icon").string();
  // The files come back in memory; the test writes them itself, making each parent directory
  // first.
  const formats::Encoded encoded = formats::iconBundleFiles(board, request);
  for (const formats::OutputFile& file : encoded.files) {
    fs::create_directories(fs::path(file.path).parent_path());
    ASSERT_TRUE(core::replaceFileContents(file.path, file.bytes)) << file.path;
  }
  // One coverage byte per pixel of a 1024-pixel shape, with 0 outside, 255 inside and values
  // between on the edge.
  const std::vector<std::uint8_t> coverage = imageops::appIconShapeCoverage(1024);
  // True when any pixel in the 5 × 5 window around the sample is partly covered; samples run from
  // 2 to 1021, so the window stays inside the picture.
  const auto nearEdge = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (const std::uint8_t c = coverage[std::size_t((y + dy) * 1024 + x + dx)]; c > 0 && c < 255) return true;
    return false;
  };
  for (const auto& [look, expected] : {std::pair{core::Appearance::Default, shapedLight}, std::pair{core::Appearance::Dark, shapedDark}}) {
    const auto made = formats::renderIconBundleAt(dir / "Round.icon", look, std::vector<int>{1024});
    ASSERT_TRUE(made && made->size() == 1);
    int worst = 0;
    for (int y = 2; y < 1022; y += 3)
      for (int x = 2; x < 1022; x += 3) {
        if (nearEdge(x, y)) continue;
        const core::Bgra a = made->front().pixel(x, y), b = expected.pixel(x, y);
        // Colour differences count only where the expected pixel has some alpha, since colour
        // means nothing under zero alpha; alpha counts everywhere.
        worst = std::max({worst, std::abs(a.blue - b.blue) * (b.alpha > 0), std::abs(a.red - b.red) * (b.alpha > 0), std::abs(a.alpha - b.alpha)});
      }
    EXPECT_LE(worst, 3) << int(look);
  }
}
