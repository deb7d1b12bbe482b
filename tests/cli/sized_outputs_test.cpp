// vexilo-convert from one SVG drawing: .ico files of chosen sizes, and the folders of an icon
// theme; each read back by icotool, Pillow and the file layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "support/oracle.h"
#include "support/temp_dir.h"

using namespace vexilo;
namespace fs = std::filesystem;

namespace {

const std::string kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
  <rect x="6" y="6" width="52" height="52" rx="9" fill="#2a6fdb" fill-opacity="0.9"/>
  <path d="M8 56 L56 8" stroke="#fff" stroke-width="0.75"/></svg>)";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ran {
  int status;
  std::string err;
};

Ran convert(const test::TempDir& dir, const std::vector<std::string>& args) {
  std::string command = test::shellQuote(VEXILO_CONVERT);
  for (const std::string& a : args) command += " " + test::shellQuote(a);
  const int status = test::runCommand(command + " >/dev/null 2>" + test::shellQuote((dir / "err").string()));
  return {status, slurp(dir / "err")};
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Where a 32-bit BMP entry's AND mask disagrees with its alpha: a clear pixel (alpha 0) not
// masked, or an opaque one masked. -1 when no mask bit is set at all.
int andMaskDisagreements(const std::string& ico, std::size_t entry) {
  const std::size_t at = le(ico, 6 + 16 * entry + 12, 4), w = le(ico, at + 4, 4), h = le(ico, at + 8, 4) / 2;
  const std::size_t pixels = at + 40, mask = pixels + w * h * 4, stride = (w + 31) / 32 * 4;
  int wrong = 0;
  bool anySet = false;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const auto alpha = static_cast<std::uint8_t>(ico[pixels + (y * w + x) * 4 + 3]);
      const bool masked = static_cast<std::uint8_t>(ico[mask + y * stride + x / 8]) >> (7 - x % 8) & 1;
      anySet = anySet || masked;
      wrong += (alpha == 0 && !masked) || (alpha == 255 && masked);
    }
  return anySet ? wrong : -1;
}

}  // namespace

TEST(CliSizes, IcoSizesHoldExactlyTheSizesAskedEachRenderedFromTheDrawing) {
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const std::string svg = (dir / "logo.svg").string(), ico = (dir / "logo.ico").string();
  std::ofstream(svg) << kDrawing;
  ASSERT_EQ(convert(dir, {svg, "--ico-sizes", "256,16,20,24,32,40,48,64,24", "--ico", ico}).status, 0);
  test::runCommand("icotool -l " + test::shellQuote(ico) + " >" + test::shellQuote((dir / "l").string()));
  const std::string listing = slurp(dir / "l");
  int entries = 0;
  for (int side : {16, 20, 24, 32, 40, 48, 64, 256}) {
    const std::string size = "--width=" + std::to_string(side) + " --height=" + std::to_string(side) + " --bit-depth=32";
    EXPECT_NE(listing.find(size), std::string::npos) << side;
    ++entries;
  }
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), entries) << listing;
  // The 20-pixel entry is the drawing rendered at 20 pixels (a reduction would blur the hairline).
  const fs::path split = dir / "x";
  fs::create_directory(split);
  test::runCommand("icotool -x -w 20 -o " + test::shellQuote(split.string()) + " " + test::shellQuote(ico));
  test::runCommand("rsvg-convert -w 20 -o " + test::shellQuote((dir / "r20.png").string()) + " " + test::shellQuote(svg));
  const auto ours = test::decodeWithPillow(split / "logo_2_20x20x32.png");
  const auto reference = test::decodeWithPillow(dir / "r20.png");
  ASSERT_TRUE(ours && reference);
  int worst = 0;
  for (std::size_t i = 0; i < ours->rgba.size(); i += 4)
    if (ours->rgba[i + 3] || reference->rgba[i + 3])
      for (std::size_t c = 0; c < 4; ++c) worst = std::max(worst, std::abs(ours->rgba[i + c] - reference->rgba[i + c]));
  EXPECT_LE(worst, 1);

  const std::string bytes = slurp(ico);
  const int disagreements = andMaskDisagreements(bytes, 1);
  if (disagreements < 0) GTEST_SKIP() << "this .ico writer leaves the AND masks clear, transparency in alpha alone";
  for (std::size_t entry = 0; entry < 7; ++entry) EXPECT_EQ(andMaskDisagreements(bytes, entry), 0) << entry;
}

TEST(CliSizes, SizesThatCannotBeMadeWriteNothingAndBadListsAreUsageErrors) {
  test::TempDir dir;
  const std::string png = (dir / "in.png").string(), ico = (dir / "a.ico").string();
  ASSERT_EQ(convert(dir, {(dir / "none").string()}).status, 1);
  std::ofstream(dir / "logo.svg") << kDrawing;
  ASSERT_EQ(convert(dir, {(dir / "logo.svg").string(), "--slot", "ic48", "--png", png}).status, 0);
  // Only 48 pixels on the board: never enlarged.
  const Ran big = convert(dir, {png, "--ico-sizes", "16,64", "--ico", ico});
  EXPECT_EQ(big.status, 3);
  EXPECT_NE(big.err.find("64"), std::string::npos) << big.err;
  EXPECT_FALSE(fs::exists(ico));
  EXPECT_EQ(convert(dir, {png, "--ico-sizes", "16,24,48", "--ico", ico}).status, 0);
  for (const char* list : {"0", "257", "16,,32", "16;32", "x", ""})
    EXPECT_EQ(convert(dir, {png, "--ico-sizes", list, "--ico", ico}).status, 2) << list;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {png, "--hicolor", "h"}, {png, "--name", "n"}, {png, "--hicolor", "h", "--name", "a/b"},
           {png, "--hicolor", "h", "--name", ".."}})
    EXPECT_EQ(convert(dir, args).status, 2) << args.back();
}

TEST(CliSizes, HicolorTreeHasEverySizeItsFolderSaysAndTheSourceDrawing) {
  test::TempDir dir;
  const std::string svg = (dir / "logo.svg").string(), icons = (dir / "icons").string();
  std::ofstream(svg) << kDrawing;
  ASSERT_EQ(convert(dir, {svg, "--hicolor", icons, "--name", "logo"}).status, 0);
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(icons))
    if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), icons).string());
  std::sort(found.begin(), found.end());
  const std::vector<std::string> expected = {
      "1024x1024/apps/logo.png", "128x128/apps/logo.png", "16x16/apps/logo.png",   "22x22/apps/logo.png",
      "24x24/apps/logo.png",     "256x256/apps/logo.png", "32x32/apps/logo.png",   "48x48/apps/logo.png",
      "512x512/apps/logo.png",   "64x64/apps/logo.png",   "scalable/apps/logo.svg"};
  EXPECT_EQ(found, expected);
  for (const std::string& name : found)
    if (name.ends_with(".png")) {
      // The PNG header's width and height, big-endian at bytes 16 and 20.
      const std::string png = slurp(fs::path(icons) / name), side = name.substr(0, name.find('x'));
      const auto be = [&png](std::size_t at) { return std::to_string(__builtin_bswap32(le(png, at, 4))); };
      EXPECT_TRUE(png.size() > 24 && be(16) == side && be(20) == side) << name;
    }
  EXPECT_EQ(slurp(fs::path(icons) / "scalable/apps/logo.svg"), kDrawing);

  // Existing files stay without --force; a PNG source makes no scalable icon and nothing larger.
  const auto before = fs::last_write_time(fs::path(icons) / "16x16/apps/logo.png");
  EXPECT_EQ(convert(dir, {svg, "--hicolor", icons, "--name", "logo"}).status, 3);
  EXPECT_EQ(fs::last_write_time(fs::path(icons) / "16x16/apps/logo.png"), before);
  const Ran forced = convert(dir, {svg, "--hicolor", icons, "--name", "logo", "--force"});
  EXPECT_TRUE(forced.status == 0 && forced.err.empty()) << forced.err;
  const std::string png = (dir / "in.png").string(), other = (dir / "other").string();
  ASSERT_EQ(convert(dir, {svg, "--slot", "ic128", "--png", png}).status, 0);
  ASSERT_EQ(convert(dir, {png, "--hicolor", other, "--name", "x"}).status, 0);
  EXPECT_TRUE(fs::exists(fs::path(other) / "128x128/apps/x.png") && fs::exists(fs::path(other) / "22x22/apps/x.png"));
  EXPECT_FALSE(fs::exists(fs::path(other) / "256x256") || fs::exists(fs::path(other) / "scalable"));
}
