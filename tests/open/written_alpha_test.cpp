// The transparency of families read from classic sources, as every writer puts it in its files
// and independent decoders read it back; PNG samples of 16 bits and gAMA chunks read as shown.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "core/png_codec.h"
#include "mac/icns.h"
#include "open/iconset.h"
#include "open/open_command.h"
#include "support/fake_prompter.h"
#include "support/oracle.h"
#include "support/temp_dir.h"
#include "win/bmp_jpeg.h"
#include "win/ico_reader.h"
#include "win/ico_writer.h"

using namespace vexilo;
using core::SlotId;
namespace fs = std::filesystem;

namespace {

struct Session {
  core::IconSet board;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};
};

// icotool -x's pictures of an icon file, by width (Pillow reads each PNG it extracts).
std::map<int, test::RgbaImage> icotoolPictures(const fs::path& file, const fs::path& dir) {
  fs::create_directory(dir);
  std::map<int, test::RgbaImage> out;
  if (test::runCommand("icotool -x -o " + test::shellQuote(dir.string()) + " " + test::shellQuote(file.string())) != 0)
    return out;
  for (const auto& entry : fs::directory_iterator(dir))
    if (auto image = test::decodeWithPillow(entry.path())) out[image->width] = std::move(*image);
  return out;
}

// The alpha of every pixel as a 1-bit mask says it: black opaque, white transparent.
void expectMaskAlpha(const std::optional<test::RgbaImage>& image, const core::Bitmap& mask, const std::string& what) {
  ASSERT_TRUE(image && image->width == mask.width()) << what;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x)
      ASSERT_EQ(image->at(x, y)[3], mask.pixel(x, y).blue == 0 ? 255 : 0) << what << " at " << x << "," << y;
}

bool imageMagickAvailable() { return test::runCommand("command -v convert >/dev/null") == 0; }

}  // namespace

TEST(WrittenAlpha, ClassicMasksBecomeTheAlphaOfEveryWriter) {
  VEXILO_REQUIRE_SHARED();
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(test::runCommand("command -v icotool >/dev/null") == 0, "icotool (icoutils)");
  for (const char* name : {"rsrc/apple1991_Desktop.rsrc", "macbinary/hfsutils_Desktop.bin",
                           "raw/apple1991_Desktop_id4238.ICN#", "ico/pillow_hopper_mask.ico",
                           "ico/minivmac_ICONAPPW.ico"}) {
    SCOPED_TRACE(name);
    const fs::path path = test::sharedDir() / "corpus" / name;
    Session s;
    core::applyFamily(s.ctx, open::decodeIconFile(test::readFile(path), path.string()));
    // The 1-bit mask of each size as read (the writers widen pictures in place), and for 32
    // pixels the black-and-white pair's when im32 is empty.
    std::map<int, core::Bitmap> masks;
    for (int side : {16, 32}) {
      SlotId mask = *core::maskSlotOf(side, side);
      if (side == 32 && !s.board.slot(mask).holdsPicture()) mask = SlotId::imNB;
      if (!s.board.slot(*core::colourSlotOf(side, side)).holdsPicture() || !s.board.slot(mask).holdsPicture()) continue;
      ASSERT_EQ(s.board.slot(mask).picture->format(), core::PixelFormat::Bits1);
      masks[side] = *s.board.slot(mask).picture;
    }
    test::TempDir dir;
    test::writeFile(dir / "f.ico", win::writeIcoFamily(s.board));
    test::writeFile(dir / "f.icns", mac::writeIcnsFamily(s.board));
    ASSERT_EQ(open::writeIconsetFolder(s.ctx, dir / "f.iconset"), core::Outcome::Written);
    const auto ico = icotoolPictures(dir / "f.ico", dir / "ico");
    const auto icns = test::decodeIcnsWithIcns2png(dir / "f.icns");
    for (const auto& [side, bits] : masks) {
      const std::string size = std::to_string(side) + "x" + std::to_string(side);
      expectMaskAlpha(ico.count(side) ? std::optional(ico.at(side)) : std::nullopt, bits, "icotool " + size);
      const auto fromIcns2png = icns.find(size + "x32");
      expectMaskAlpha(fromIcns2png == icns.end() ? std::nullopt : std::optional(fromIcns2png->second), bits, "icns2png " + size);
      expectMaskAlpha(test::decodeIcnsWithPillow(dir / "f.icns", side), bits, "Pillow icns " + size);
      expectMaskAlpha(test::decodeWithPillow(dir / "f.iconset" / ("icon_" + size + ".png")), bits, ".iconset " + size);
      s.board.select(*core::colourSlotOf(side, side));
      s.prompter.paths = {(dir / (size + ".png")).string()};
      ASSERT_EQ(win::pngClick(s.ctx), core::Outcome::Written);
      expectMaskAlpha(test::decodeWithPillow(dir / (size + ".png")), bits, "PNG export " + size);
    }
    EXPECT_FALSE(masks.empty()) << "no colour picture with a mask beside it";
  }
}

// Against Pillow's decode of ImageMagick's 8-bit conversion of the same file, within one level;
// the PNG inside an .ico and an icns element read alike.
TEST(PngReading, SixteenBitSamplesRoundedAndGammaAsShown) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_TOOL(imageMagickAvailable(), "ImageMagick");
  test::TempDir dir;
  const auto at = [&](const char* name) { return test::shellQuote((dir / name).string()); };
  ASSERT_EQ(test::runCommand("convert -size 32x32 gradient:'rgb(241,90,41)'-'rgba(10,200,250,0.3)' -depth 16 PNG64:" +
                             at("a16.png") + " && convert " + at("a16.png") + " -depth 8 " + at("a8.png")), 0);
  const core::ByteBuffer png = test::readFile(dir / "a16.png");
  ASSERT_EQ(png[24], 16) << "a 16-bit file";
  const auto reference = test::decodeWithPillow(dir / "a8.png");
  core::ByteBuffer ico = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0};
  core::appendLE32(ico, static_cast<std::uint32_t>(png.size()));
  core::appendLE32(ico, 22);
  ico.insert(ico.end(), png.begin(), png.end());
  core::ByteBuffer icns = {'i', 'c', 'n', 's', 0, 0, 0, 0, 'i', 'c', '1', '1', 0, 0, 0, 0};
  core::writeBE32(&icns[12], static_cast<std::uint32_t>(png.size() + 8));
  icns.insert(icns.end(), png.begin(), png.end());
  core::writeBE32(&icns[4], static_cast<std::uint32_t>(icns.size()));
  const auto plain = core::decodePng(png);
  const auto fromIco = win::decodeIco(ico), fromIcns = mac::decodeIcns(icns);
  ASSERT_TRUE(reference && plain && !fromIco.pictures.empty() && !fromIcns.pictures.empty());
  for (const core::Bitmap* picture : {&*plain, &fromIco.pictures[0].bitmap, &fromIcns.pictures[0].bitmap}) {
    ASSERT_EQ(picture->width(), 32);
    for (int i = 0; i < 32 * 32; ++i) {
      const core::Bgra c = picture->pixel(i % 32, i / 32);
      const std::uint8_t* r = reference->at(i % 32, i / 32);
      for (auto [ours, theirs] : {std::pair{c.red, r[0]}, {c.green, r[1]}, {c.blue, r[2]}, {c.alpha, r[3]}})
        ASSERT_LE(std::abs(ours - theirs), 1) << i;
    }
  }
  EXPECT_EQ(plain->pixel(0, 0), (core::Bgra{41, 90, 241, 255})) << "sRGB values, not linear light";
  // A gAMA of 1.0 (linear samples): 128 shows as 186 on an sRGB screen; alpha stays.
  ASSERT_EQ(test::runCommand("/usr/bin/python3 -c \"from PIL import Image, PngImagePlugin as P; i = P.PngInfo(); "
                             "i.add(b'gAMA', (100000).to_bytes(4, 'big')); "
                             "Image.new('RGBA', (2, 2), (128, 0, 255, 100)).save('" + (dir / "g.png").string() +
                             "', pnginfo=i)\""), 0);
  const auto linear = core::decodePng(test::readFile(dir / "g.png"));
  ASSERT_TRUE(linear);
  EXPECT_EQ(linear->pixel(1, 1), (core::Bgra{255, 0, 186, 100}));
}
