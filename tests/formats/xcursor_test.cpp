// X11 cursors: the file xcursorgen made from PNG frames read as it was made, written back byte for
// byte, and read by libXcursor itself as the original.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/mask_alpha.h"
#include "codecs/png_codec.h"
#include "formats/save_format.h"
#include "formats/xcursor.h"
#include "support/icns_builder.h"
#include "support/format_cases.h"
#include "support/temp_dir.h"

using namespace vexilo;
using namespace vexilo::test;
using core::SlotId;

namespace {

// Each image libXcursor loads for the nominal sizes 16, 32 and 48: size, width, height, hotspot,
// delay and the sum of its pixel words. With a cursor name, `file` is a theme folder, looked up
// by the theme loader as the desktop does (XCURSOR_PATH the folder above it).
std::string loadedByLibXcursor(const std::filesystem::path& file, const std::string& name = {}) {
  TempDir dir;
  const std::string script = R"PY(
import ctypes, sys
X = ctypes.CDLL('libXcursor.so.1')
class Image(ctypes.Structure):
    _fields_ = [(n, ctypes.c_uint) for n in ('version', 'size', 'width', 'height', 'xhot', 'yhot', 'delay')] + [('pixels', ctypes.POINTER(ctypes.c_uint))]
class Images(ctypes.Structure):
    _fields_ = [('nimage', ctypes.c_int), ('images', ctypes.POINTER(ctypes.POINTER(Image))), ('name', ctypes.c_char_p)]
X.XcursorFilenameLoadImages.restype = X.XcursorLibraryLoadImages.restype = ctypes.POINTER(Images)
for size in (16, 24, 32, 48):
    if len(sys.argv) > 2:
        loaded = X.XcursorLibraryLoadImages(sys.argv[2].encode(), sys.argv[1].encode(), size)
    else:
        loaded = X.XcursorFilenameLoadImages(sys.argv[1].encode(), size)
    for i in range(loaded.contents.nimage if loaded else 0):
        im = loaded.contents.images[i].contents
        print(im.size, im.width, im.height, im.xhot, im.yhot, im.delay, sum(im.pixels[k] for k in range(im.width * im.height)))
)PY";
  writeText(dir / "load.py", script);
  const std::string args = name.empty() ? shellQuote(file.string()) : shellQuote(file.filename().string()) + " " + shellQuote(name);
  runCommand((name.empty() ? "" : "XCURSOR_PATH=" + shellQuote(file.parent_path().string()) + " ") + "/usr/bin/python3 " +
             shellQuote((dir / "load.py").string()) + " " + args + " > " + shellQuote((dir / "out").string()));
  return readText(dir / "out");
}

bool libXcursorAvailable() { return commandWorks("/usr/bin/python3 -c \"import ctypes; ctypes.CDLL('libXcursor.so.1')\""); }

}  // namespace

// The frames read as they were made and written back byte for byte; on the board, then written
// from it as a file and as a theme folder, read by libXcursor as the original.
TEST(Xcursor, ReadsXcursorgenFramesAndWritesThemBackAsFileAndThemeFolder) {
  const core::ByteBuffer file = readFile(dataFile("animated.xcursor"));
  const formats::XcursorReading reading = formats::readXcursorImages(file);
  ASSERT_FALSE(reading.damaged);
  // As scripts/make-test-data gave them to xcursorgen: nominal size, hotspot, delay, frame.
  const std::tuple<int, int, int, std::uint32_t, const char*, bool> frames[] = {
      {16, 3, 4, 50, "src_16.png", false}, {16, 12, 4, 60, "src_16.png", true}, {32, 10, 11, 0, "src_32.png", false}, {48, 1, 2, 0, "src_48.png", false}};
  ASSERT_EQ(reading.images.size(), std::size(frames));
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const formats::CursorImage& image = reading.images[i];
    const auto& [nominal, hotX, hotY, delay, file, flopped] = frames[i];
    EXPECT_TRUE(image.nominal == nominal && image.hotX == hotX && image.hotY == hotY && (delay == 0 || image.delay == delay)) << i;
    const auto png = core::decodePng(readFile(dataFile(file)));
    ASSERT_TRUE(png && image.picture.width() == png->width() && image.picture.height() == png->height()) << i;
    // Stored premultiplied: where a pixel shows at all, its colour comes back within rounding.
    for (int y = 0; y < png->height(); ++y)
      for (int x = 0; x < png->width(); ++x) {
        const core::Bgra a = image.picture.pixel(x, y), b = png->pixel(flopped ? png->width() - 1 - x : x, y);
        ASSERT_EQ(a.alpha, b.alpha) << i << " " << x << "," << y;
        const int tolerance = b.alpha == 0 ? 255 : 255 / b.alpha + 1;
        for (auto [p, q] : {std::pair{a.red, b.red}, {a.green, b.green}, {a.blue, b.blue}})
          ASSERT_LE(std::abs(p - q), tolerance) << i << " " << x << "," << y;
      }
  }
  EXPECT_EQ(formats::encodeXcursor(reading.images), file);

  // On the board: the first frame of each size with its alpha as mask; the other frame on the
  // pasteboard only, beside the first and its mask.
  Session s;
  core::applyFamily(s.ctx, formats::decodeXcursor(file));
  for (SlotId slot : {SlotId::ic16, SlotId::ic32, SlotId::ic48})
    EXPECT_EQ(s.board.slot(core::slotInfo(slot).partner).picture, core::alphaLevels(*s.board.slot(slot).picture));
  EXPECT_EQ(*s.board.slot(SlotId::ic16).picture, reading.images[0].picture);
  EXPECT_EQ(s.board.cursor(SlotId::PB16).count, 3);
  // Written back with the hotspots read, 24 pixels taking ic32's scaled; into a cursor theme
  // folder too, with an index.theme where there was none.
  const core::ByteBuffer kept = formats::encodeXcursor(formats::cursorImagesOf(s.board, nullptr));
  TempDir dir;
  const std::filesystem::path theme = dir / "Mine", cursor = theme / "cursors" / "left_ptr";
  const formats::FileFormat& format = *formats::formatOfOption("--xcursor-theme");
  const auto save = [&] {
    formats::EncodeRequest request = formats::requestOf(s.ctx);
    request.path = theme.string();
    request.iconName = "left_ptr";
    return formats::saveWithFormat(s.ctx, format, format.family, request, false);
  };
  ASSERT_EQ(save(), core::Outcome::Written);
  EXPECT_EQ(readFile(cursor), kept);
  EXPECT_EQ(readText(theme / "index.theme"), "[Icon Theme]\nName=left_ptr\n");
  const std::string own = "[Icon Theme]\nName=Mine\nInherits=Adwaita\n";
  writeText(theme / "index.theme", own);
  // Written from the board: its sizes and the theme's, each reduced from the next larger picture,
  // nothing enlarged (no 64 from 48). A cursor already in the theme replaced only on Yes, an
  // index.theme already there kept.
  s.board.wipeSlot(SlotId::ic32);
  std::vector<int> nominal;
  for (const formats::CursorImage& image : formats::cursorImagesOf(s.board, nullptr)) nominal.push_back(image.nominal);
  EXPECT_EQ(nominal, (std::vector<int>{16, 24, 32, 48}));
  EXPECT_EQ(formats::cursorImagesOf(s.board, nullptr).back().picture, core::pictureWithMaskAlpha(s.board, SlotId::ic48));
  EXPECT_EQ(save(), core::Outcome::Cancelled);
  EXPECT_EQ(readFile(cursor), kept);
  s.prompter.answers = {true};
  EXPECT_EQ(save(), core::Outcome::Written);
  EXPECT_TRUE(s.prompter.questions.size() == 2u && readText(theme / "index.theme") == own);
  EXPECT_EQ(readFile(cursor), formats::encodeXcursor(formats::cursorImagesOf(s.board, nullptr)));

  VEXILO_REQUIRE_TOOL(libXcursorAvailable(), "libXcursor (libxcursor1)");
  // Written in another order: libXcursor finds the same images at each size.
  writeFile(dir / "ours", formats::encodeXcursor({reading.images[3], reading.images[0], reading.images[2], reading.images[1]}));
  const std::string original = loadedByLibXcursor(dataFile("animated.xcursor"));
  EXPECT_NE(original.find("16 16 16 12 4 60 "), std::string::npos) << original;
  EXPECT_EQ(loadedByLibXcursor(dir / "ours"), original);
  writeFile(dir / "kept", kept);
  const std::string hotspots = loadedByLibXcursor(dir / "kept");
  for (const char* line : {"\n16 16 16 3 4 0 ", "\n24 24 24 7 8 0 ", "\n32 32 32 10 11 0 ", "\n48 48 48 1 2 0 "})
    EXPECT_NE(("\n" + hotspots).find(line), std::string::npos) << line << hotspots;
  // The theme's cursor found by the theme loader as the desktop looks it up.
  const std::string loaded = loadedByLibXcursor(theme, "left_ptr");
  EXPECT_NE(loaded.find("48 48 48 1 2 0 "), std::string::npos) << loaded;
  EXPECT_EQ(loaded, loadedByLibXcursor(cursor));
}
