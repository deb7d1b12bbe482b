// vexilo-convert's macOS app-icon shape on the outputs it applies to, and menu-bar template
// images, read back by Pillow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codecs/png_codec.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

// Builds one shell command from the converter binary and its arguments, each quoted, discards all
// output and returns the exit status.
int convert(const std::vector<std::string>& args) {
  std::string command = test::shellQuote(VEXILO_CONVERT);
  for (const std::string& a : args) command += " " + test::shellQuote(a);
  return test::runCommand(command + " >/dev/null 2>&1");
}

// Gives -1 when the decode failed, so a missing or unreadable image fails the equality checks
// instead of dereferencing an empty optional.
int alphaAt(const std::optional<test::RgbaImage>& image, int x, int y) { return image ? image->at(x, y)[3] : -1; }

}  // namespace

TEST(CliShape, MacOutputsAreShapedAndTheOthersOnlyWhenAskedForAll) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const std::string svg = (dir / "red.svg").string();
  std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
    <rect width="64" height="64" fill="#c03020"/></svg>)";
  const auto out = [&](const char* name) { return (dir / name).string(); };
  // The first run shapes only the macOS outputs (icns and iconset) and leaves the .ico full-bleed;
  // the second run uses --macos-shape-all, so its .ico is shaped too.
  ASSERT_EQ(convert({svg, "--macos-shape", "--icns", out("a.icns"), "--ico", out("a.ico"), "--iconset", out("a.iconset")}), 0);
  ASSERT_EQ(convert({svg, "--macos-shape-all", "--ico", out("all.ico")}), 0);
  // Reads the 512 entry at scale 2, which the next check expects to be 1024 pixels wide.
  const auto big = test::decodeIcnsWithPillow(out("a.icns"), 512, 2);
  ASSERT_TRUE(big && big->width == 1024);
  // On the middle row, x 60 is transparent while x 101 is the opaque fill, so the shaped edge lies
  // between those two columns.
  EXPECT_EQ(alphaAt(big, 0, 0), 0);
  EXPECT_EQ(alphaAt(big, 60, 512), 0);
  for (auto [x, y] : {std::pair{512, 512}, {101, 512}, {512, 101}})
    EXPECT_EQ(std::vector<int>(big->at(x, y), big->at(x, y) + 4), (std::vector<int>{0xc0, 0x30, 0x20, 255})) << x;
  const auto small = test::decodeWithPillow(out("a.iconset/icon_32x32.png"));
  EXPECT_TRUE(alphaAt(small, 0, 0) == 0 && alphaAt(small, 16, 16) == 255);
  // The Windows icon full-bleed, unless every output is shaped.
  EXPECT_EQ(alphaAt(test::decodeWithPillow(out("a.ico")), 0, 0), 255);
  EXPECT_EQ(alphaAt(test::decodeWithPillow(out("all.ico")), 0, 0), 0);
  // Every bad combination must exit with status 2. Sets of two get "--icns" before the output
  // path, while sets of three pass the path straight after their value.
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {"--macos-shape", "--pad", "41"}, {"--macos-shape", "--pad", "x"}, {"--macos-shape", "--fit", "fill"},
           {"--pad", "10"}, {"--fit", "cover"}})
    EXPECT_EQ(convert({svg, wrong[0], wrong[1], wrong.size() > 2 ? wrong[2] : "--icns", out("w.icns")}), 2) << wrong.back();
}

TEST(CliShape, TemplateImagesAtEachSizeNamedForTheInput) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  // Black above, white below: opaque black above and transparent below in every template.
  core::Bitmap picture(128, 128, core::PixelFormat::Bits32);
  picture.fill(core::kWhite);
  // Fills the top 64 of the 128 rows with black over the white fill.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) picture.setPixel(x, y, core::kBlack);
  const std::string png = (dir / "logo.png").string(), folder = (dir / "menu").string();
  test::writeFile(png, *core::encodePng(picture));
  ASSERT_EQ(convert({png, "--template", folder}), 0);
  ASSERT_EQ(convert({png, "--template", folder, "--name", "Status"}), 0);
  // 16 and 18 are the base sides, and each @2x file doubles them (for example 18 becomes 36);
  // --name replaces the input's stem.
  for (const auto& [file, side] : std::vector<std::pair<std::string, int>>{
           {"logoTemplate.png", 16}, {"logoTemplate@2x.png", 32}, {"logo18Template.png", 18},
           {"logo18Template@2x.png", 36}, {"StatusTemplate@2x.png", 32}}) {
    const auto image = test::decodeWithPillow(dir / "menu" / file);
    ASSERT_TRUE(image && image->width == side && image->height == side) << file;
    // Pixel (1,1) lies in the black half, and (side-2, side-2) in the white half, which must
    // become transparent.
    EXPECT_EQ(std::vector<int>(image->at(1, 1), image->at(1, 1) + 4), (std::vector<int>{0, 0, 0, 255})) << file;
    EXPECT_EQ(alphaAt(image, side - 2, side - 2), 0) << file;
  }
  // Status 3 means the files already exist and the run refuses to overwrite them without --force.
  EXPECT_EQ(convert({png, "--template", folder}), 3);  // there already, without --force
}
