// vexilo-convert from one SVG drawing: .ico files of chosen sizes, the folders of an icon theme,
// the macOS app-icon shape and menu-bar templates, read back by icotool, Pillow and the files' layouts.
#include <gtest/gtest.h>

#include "codecs/png_codec.h"
#include "support/convert_runner.h"

using namespace vexilo;
using test::slurp;
namespace fs = std::filesystem;

namespace {

const std::string kDrawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
  <rect x="6" y="6" width="52" height="52" rx="9" fill="#2a6fdb" fill-opacity="0.9"/></svg>)";

// The pixels of a 32-bit BMP entry whose AND mask bit disagrees with alpha (0: set, 255: clear).
int andMaskDisagreements(const core::ByteBuffer& ico, std::size_t entry) {
  const std::size_t at = core::readLE32(&ico[6 + 16 * entry + 12]), w = core::readLE32(&ico[at + 4]), h = core::readLE32(&ico[at + 8]) / 2;
  const std::size_t mask = at + 40 + w * h * 4, stride = (w + 31) / 32 * 4;
  int wrong = 0;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const int alpha = ico[at + 40 + (y * w + x) * 4 + 3];
      const bool masked = ico[mask + y * stride + x / 8] >> (7 - x % 8) & 1;
      wrong += (alpha == 0 && !masked) || (alpha == 255 && masked);
    }
  return wrong;
}

}  // namespace

// The .ico sizes asked, in order, each entry's AND mask set where alpha is 0 (a row of 33 pixels
// takes 8 bytes); a size that would be enlarged writes nothing; the folders of an icon theme;
// cursors keep their hotspots.
TEST(CliSizes, IcoSizesThemeFoldersAndCursorsHoldTheSizesAskedAndNothingWhenOneCannotBeMade) {
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/icotool"), "icoutils");
  test::TempDir dir;
  const std::string svg = (dir / "logo.svg").string(), ico = (dir / "logo.ico").string();
  std::ofstream(svg) << kDrawing;
  ASSERT_EQ(test::convert({svg, "--ico-sizes", "256,16,20,24,32,33,40,48,64,24", "--ico", ico}).status, 0);
  test::runCommand("icotool -l " + test::shellQuote(ico) + " >" + test::shellQuote((dir / "l").string()));
  std::string expected;
  int index = 0;
  for (const std::string side : {"16", "20", "24", "32", "33", "40", "48", "64", "256"})
    expected += "--icon --index=" + std::to_string(++index) + " --width=" + side + " --height=" + side +
                " --bit-depth=32 --palette-size=0\n";
  EXPECT_EQ(slurp(dir / "l"), expected);
  const core::ByteBuffer bytes = test::readFile(ico);
  for (std::size_t entry = 0; entry < 8; ++entry) EXPECT_EQ(andMaskDisagreements(bytes, entry), 0) << entry;

  // Only 48 pixels on the board: never enlarged, and a list of sizes is checked.
  const std::string png = (dir / "in.png").string(), small = (dir / "small.ico").string();
  ASSERT_EQ(test::convert({svg, "--slot", "ic48", "--png", png}).status, 0);
  const test::Outcome big = test::convert({png, "--ico-sizes", "16,64", "--ico", small});
  EXPECT_TRUE(big.status == 3 && big.err.find("64") != std::string::npos && !fs::exists(small)) << big.err;
  EXPECT_EQ(test::convert({png, "--ico-sizes", "16,24,48", "--ico", small}).status, 0);

  // An icon theme folder: every size in the folder its name says, and the source drawing.
  const std::string icons = (dir / "icons").string(), other = (dir / "other").string();
  ASSERT_EQ(test::convert({svg, "--hicolor", icons, "--name", "logo"}).status, 0);
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(icons))
    if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), icons).string());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"1024x1024/apps/logo.png", "128x128/apps/logo.png", "16x16/apps/logo.png",
                                             "22x22/apps/logo.png", "24x24/apps/logo.png", "256x256/apps/logo.png",
                                             "32x32/apps/logo.png", "48x48/apps/logo.png", "512x512/apps/logo.png",
                                             "64x64/apps/logo.png", "scalable/apps/logo.svg"}));
  for (const std::string& name : found) {  // a PNG file's width and height: big-endian at bytes 16 and 20
    const core::ByteBuffer file = test::readFile(fs::path(icons) / name);
    const auto side = static_cast<std::uint32_t>(std::atoi(name.c_str()));
    EXPECT_TRUE(!name.ends_with(".png") || (file.size() > 24 && core::readBE32(&file[16]) == side && core::readBE32(&file[20]) == side)) << name;
  }
  EXPECT_EQ(slurp(fs::path(icons) / "scalable/apps/logo.svg"), kDrawing);
  // Existing files stay without --force; a PNG source makes no scalable icon and nothing larger.
  const auto before = fs::last_write_time(fs::path(icons) / "16x16/apps/logo.png");
  EXPECT_EQ(test::convert({svg, "--hicolor", icons, "--name", "logo"}).status, 3);
  EXPECT_EQ(fs::last_write_time(fs::path(icons) / "16x16/apps/logo.png"), before);
  EXPECT_EQ(test::convert({svg, "--hicolor", icons, "--name", "logo", "--force"}).status, 0);
  ASSERT_EQ(test::convert({png, "--hicolor", other, "--name", "x"}).status, 0);
  EXPECT_TRUE(fs::exists(fs::path(other) / "48x48/apps/x.png") && fs::exists(fs::path(other) / "22x22/apps/x.png"));
  EXPECT_FALSE(fs::exists(fs::path(other) / "64x64") || fs::exists(fs::path(other) / "scalable"));
  // A cursor icotool made, its hotspots read and written back, one set by --hotspot and one
  // scaled into a size made; icotool lists what was written.
  const std::string in = (dir / "in.cur").string(), out = (dir / "out.cur").string();
  ASSERT_EQ(test::runCommand("icotool -c --cursor -o " + test::shellQuote(in) + " --hotspot-x=3 --hotspot-y=4 " +
                             test::shellQuote(test::dataFile("src_16.png").string()) + " --hotspot-x=10 --hotspot-y=11 " +
                             test::shellQuote(test::dataFile("src_32.png").string())), 0);
  const auto listed = [&] {
    test::runCommand("icotool -l " + test::shellQuote(out) + " | sed 's/.*--width=//' >" + test::shellQuote((dir / "l").string()));
    return slurp(dir / "l");
  };
  const std::string tail = " --bit-depth=32 --palette-size=0 --hotspot-x=";
  ASSERT_EQ(test::convert({in, "--cur", out}).status, 0);
  EXPECT_EQ(listed(), "16 --height=16" + tail + "3 --hotspot-y=4\n32 --height=32" + tail + "10 --hotspot-y=11\n");
  ASSERT_EQ(test::convert({in, "--slot", "ic16", "--hotspot", "15,0", "--ico-sizes", "16,24,32", "--cur", out, "--force"}).status, 0);
  EXPECT_EQ(listed(), "16 --height=16" + tail + "15 --hotspot-y=0\n24 --height=24" + tail + "7 --hotspot-y=8\n32 --height=32" + tail +
                          "10 --hotspot-y=11\n");
  // An empty slot: nothing written.
  EXPECT_EQ(test::convert({in, "--slot", "ic48", "--hotspot", "0,0"}).status, 3);
}

// The macOS app-icon shape on the outputs it applies to, and menu-bar template images.
TEST(CliShape, MacOutputsShapedTheOthersWhenAskedAndTemplatesAtTheirSizes) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const auto out = [&](const std::string& name) { return (dir / name).string(); };
  const auto alpha = [&](const std::string& name, int x, int y) {
    const auto image = name.ends_with(".icns") ? test::decodeIcnsWithPillow(out(name), 512, 2) : test::decodeWithPillow(out(name));
    return image ? image->at(x, y)[3] : -1;
  };
  std::ofstream(out("red.svg")) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">
    <rect width="64" height="64" fill="#c03020"/></svg>)";
  ASSERT_EQ(test::convert({out("red.svg"), "--macos-shape", "--icns", out("a.icns"), "--ico", out("a.ico"), "--iconset", out("a.iconset")}).status, 0);
  ASSERT_EQ(test::convert({out("red.svg"), "--macos-shape-all", "--ico", out("all.ico")}).status, 0);
  EXPECT_TRUE(alpha("a.icns", 0, 0) == 0 && alpha("a.icns", 60, 512) == 0 && alpha("a.icns", 101, 512) == 255);
  EXPECT_TRUE(alpha("a.iconset/icon_32x32.png", 0, 0) == 0 && alpha("a.iconset/icon_32x32.png", 16, 16) == 255);
  EXPECT_TRUE(alpha("a.ico", 0, 0) == 255 && alpha("all.ico", 0, 0) == 0);

  // Black above, white below: opaque black above and transparent below in every template.
  core::Bitmap picture(128, 128, core::PixelFormat::Bits32);
  for (int i = 0; i < 128 * 128; ++i) picture.setPixel(i % 128, i / 128, i < 64 * 128 ? core::kBlack : core::kWhite);
  test::writeFile(out("logo.png"), *core::encodePng(picture));
  ASSERT_EQ(test::convert({out("logo.png"), "--template", out("menu")}).status, 0);
  ASSERT_EQ(test::convert({out("logo.png"), "--template", out("menu"), "--name", "Status"}).status, 0);
  for (const auto& [file, side] : std::vector<std::pair<std::string, int>>{
           {"logoTemplate.png", 16}, {"logoTemplate@2x.png", 32}, {"logo18Template.png", 18}, {"logo18Template@2x.png", 36}, {"StatusTemplate.png", 16}}) {
    const auto image = test::decodeWithPillow(dir / "menu" / file);
    ASSERT_TRUE(image && image->width == side && image->height == side) << file;
    EXPECT_TRUE(image->at(1, 1)[0] == 0 && image->at(1, 1)[3] == 255 && image->at(side - 2, side - 2)[3] == 0) << file;
  }
  EXPECT_EQ(test::convert({out("logo.png"), "--template", out("menu")}).status, 3);  // there already, without --force
}

// A web icon set read back by Python's JSON parser and Pillow; batch mode writes the
// same bytes; a picture of 128 pixels leaves out the sizes it cannot make.
TEST(CliWeb, EveryFileAtItsManifestSizeTheMaskableInsideItsCircleAndBatchTheSame) {
  VEXILO_REQUIRE_PILLOW();
  test::TempDir dir;
  const auto out = [&](const std::string& name) { return (dir / name).string(); };
  const auto web = [&](const std::string& input, const std::string& args) {
    return test::runCommand(test::shellQuote(VEXILO_CONVERT) + " " + test::shellQuote(out(input)) + " --background '#11223380' " +
                            args + " >" + test::shellQuote(out("links")) + " 2>/dev/null");
  };
  std::ofstream(out("logo.svg")) << kDrawing;
  ASSERT_EQ(web("logo.svg", "--web " + test::shellQuote(out("web"))), 0);
  const std::string link = "<link rel=\"", ico = link + "icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n",
                    manifest = link + "manifest\" href=\"/site.webmanifest\">\n";
  EXPECT_EQ(slurp(out("links")), ico + link + "icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">\n" + link +
                                     "apple-touch-icon\" href=\"/apple-touch-icon.png\">\n" + manifest);
  EXPECT_EQ(slurp(out("web/favicon.svg")), kDrawing);
  // The opaque files over the background, the picture centred (librsvg's edges are symmetric to a
  // few levels); the maskable's picture reaching into the ring just inside its circle, not past it.
  std::ofstream(out("check.py")) << R"(import json, math, sys
from PIL import Image, ImageChops
d, bg = sys.argv[1] + '/', (0x11, 0x22, 0x33, 255)
centred = lambda im: max(hi for t in (0, 1) for lo, hi in ImageChops.difference(im, im.transpose(t)).getextrema()) <= 16
m = json.load(open(d + 'site.webmanifest'))
print(m['name'], [(i['src'], i['sizes'], i['type'], i.get('purpose'), Image.open(d + i['src']).size) for i in m['icons']])
t = Image.open(d + 'apple-touch-icon.png').convert('RGBA')
print(t.size, t.getextrema()[3], t.getpixel((9, 90)) == bg, t.getpixel((30, 90)) != bg, centred(t), sorted(Image.open(d + 'favicon.ico').info['sizes']))
k = Image.open(d + 'icon-512-maskable.png').convert('RGBA')
r = {(x, y): math.hypot(x + 0.5 - 256, y + 0.5 - 256) for y in range(512) for x in range(512)}
print(sum(r[p] > 204.8 and k.getpixel(p) != bg for p in r), any(190 < r[p] <= 204.8 and k.getpixel(p) != bg for p in r), k.getextrema()[3], centred(k))
)";
  const auto check = [&](const std::string& folder) {
    test::runCommand("/usr/bin/python3 " + out("check.py") + " " + out(folder) + " >" + out("py") + " 2>&1");
    return slurp(out("py"));
  };
  EXPECT_EQ(check("web"), "logo [('icon-192.png', '192x192', 'image/png', None, (192, 192)), ('icon-512.png', '512x512', 'image/png', None, "
                          "(512, 512)), ('icon-512-maskable.png', '512x512', 'image/png', 'maskable', (512, 512))]\n"
                          "(180, 180) (255, 255) True True True [(16, 16), (32, 32), (48, 48)]\n0 True (255, 255) True\n");

  // Batch mode: the same files; there already: replaced with --force only; --name escaped.
  ASSERT_EQ(web("logo.svg", "--batch " + out("batch") + " --web"), 0);
  for (const auto& entry : fs::directory_iterator(out("web")))
    EXPECT_EQ(slurp(entry.path()), slurp(dir / "batch/logo-web" / entry.path().filename())) << entry.path();
  EXPECT_EQ(web("logo.svg", "--web " + out("web") + " --name 'Q \"1\"'"), 3);
  ASSERT_EQ(web("logo.svg", "--web " + out("web") + " --name 'Q \"1\"' --force"), 0);
  EXPECT_EQ(check("web").substr(0, 7), "Q \"1\" [");
  // 128 pixels, no drawing: the favicon alone, and a manifest of no icon.
  ASSERT_EQ(test::convert({out("logo.svg"), "--slot", "ic128", "--png", out("small.png")}).status, 0);
  ASSERT_EQ(web("small.png", "--web " + out("small")), 0);
  EXPECT_EQ(slurp(out("links")), ico + manifest);
  EXPECT_EQ(std::distance(fs::directory_iterator(out("small")), fs::directory_iterator()), 2);
  EXPECT_NE(slurp(out("small/site.webmanifest")).find("\"icons\": [\n  ]"), std::string::npos);
}
