// The transparency of families read from classic sources, as every writer puts it in its files
// and independent decoders read it back; PNG samples of 16 bits and gAMA chunks read as shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/png_codec.h"
#include "mac/icns.h"
#include "open/iconset.h"
#include "open/open_command.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"
#include "win/bmp_jpeg.h"
#include "win/ico_reader.h"
#include "win/ico_writer.h"

using namespace vexilo;
using namespace vexilo::test;
using core::SlotId;
namespace fs = std::filesystem;

namespace {

// The alpha of every pixel as a 1-bit mask says it: black opaque, white transparent.
void expectMaskAlpha(const std::optional<RgbaImage>& image, const core::Bitmap& mask, const std::string& what) {
  ASSERT_TRUE(image && image->width == mask.width()) << what;
  for (int i = 0; i < mask.width() * mask.height(); ++i)
    ASSERT_EQ(image->at(i % mask.width(), i / mask.width())[3], mask.pixel(i % mask.width(), i / mask.width()).blue ? 0 : 255) << what << " " << i;
}

// The picture icotool -x extracted of a size (named <file>_<index>_<w>x<h>x<bits>.png).
std::optional<RgbaImage> icotoolPicture(const fs::path& dir, const std::string& size) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().ends_with("_" + size + "x32.png")) return decodeWithPillow(entry.path());
  return std::nullopt;
}

core::ByteBuffer le32(std::size_t v) { core::ByteBuffer b; core::appendLE32(b, static_cast<std::uint32_t>(v)); return b; }

}  // namespace

TEST(WrittenAlpha, ClassicMasksBecomeTheAlphaOfEveryWriter) {
  VEXILO_REQUIRE_SHARED();
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(runCommand("command -v icotool >/dev/null") == 0, "icotool (icoutils)");
  for (const char* name : {"rsrc/apple1991_Desktop.rsrc", "macbinary/hfsutils_Desktop.bin",
                           "raw/apple1991_Desktop_id4238.ICN#", "ico/pillow_hopper_mask.ico", "ico/minivmac_ICONAPPW.ico"}) {
    SCOPED_TRACE(name);
    Session s;
    core::applyFamily(s.ctx, open::decodeIconFile(readFile(sharedDir() / "corpus" / name), name));
    // The 1-bit mask of each size as read (writers widen pictures in place); imNB for 32 pixels
    // when im32 is empty.
    std::map<int, core::Bitmap> masks;
    for (auto [side, mask] : {std::pair{16, SlotId::im16}, {32, SlotId::im32}, {32, SlotId::imNB}})
      if (s.board.slot(*core::colourSlotOf(side, side)).holdsPicture() && s.board.slot(mask).holdsPicture())
        masks.try_emplace(side, *s.board.slot(mask).picture);
    ASSERT_FALSE(masks.empty());
    TempDir dir;
    writeFile(dir / "f.ico", win::writeIcoFamily(s.board));
    writeFile(dir / "f.icns", mac::writeIcnsFamily(s.board));
    ASSERT_EQ(open::writeIconsetFolder(s.ctx, dir / "f.iconset"), core::Outcome::Written);
    ASSERT_EQ(runCommand("icotool -x -o " + shellQuote(dir.path().string()) + " " + shellQuote((dir / "f.ico").string())), 0);
    const auto icns = decodeIcnsWithIcns2png(dir / "f.icns");
    for (const auto& [side, bits] : masks) {
      ASSERT_EQ(bits.format(), core::PixelFormat::Bits1);
      const std::string size = std::to_string(side) + "x" + std::to_string(side);
      s.board.select(*core::colourSlotOf(side, side));
      s.prompter.paths = {(dir / (size + ".png")).string()};
      ASSERT_EQ(win::pngClick(s.ctx), core::Outcome::Written);
      expectMaskAlpha(decodeWithPillow(dir / (size + ".png")), bits, "PNG export " + size);
      expectMaskAlpha(icotoolPicture(dir.path(), size), bits, "icotool " + size);
      expectMaskAlpha(icns.count(size + "x32") ? std::optional(icns.at(size + "x32")) : std::nullopt, bits, "icns2png " + size);
      expectMaskAlpha(decodeIcnsWithPillow(dir / "f.icns", side), bits, "Pillow icns " + size);
      expectMaskAlpha(decodeWithPillow(dir / "f.iconset" / ("icon_" + size + ".png")), bits, ".iconset " + size);
    }
  }
}

// Against Pillow's decode of ImageMagick's 8-bit conversion of the same file, within one level,
// alone and inside an .ico and an icns.
TEST(PngReading, SixteenBitSamplesRoundedAndGammaAsShown) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick");
  TempDir dir;
  const std::string a16 = shellQuote((dir / "a16.png").string()), a8 = shellQuote((dir / "a8.png").string());
  ASSERT_EQ(runCommand("convert -size 32x32 gradient:'rgb(241,90,41)'-'rgba(10,200,250,0.3)' -depth 16 PNG64:" + a16 +
                       " && convert " + a16 + " -depth 8 " + a8), 0);
  const core::ByteBuffer png = readFile(dir / "a16.png");
  const auto reference = decodeWithPillow(dir / "a8.png");
  const core::ByteBuffer ico = concat({{0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0}, le32(png.size()), {22, 0, 0, 0}, png});
  const core::ByteBuffer icns = concat({{'i', 'c', 'n', 's'}, be32(png.size() + 16), {'i', 'c', '1', '1'}, be32(png.size() + 8), png});
  const auto plain = core::decodePng(png);
  const auto fromIco = win::decodeIco(ico), fromIcns = mac::decodeIcns(icns);
  ASSERT_TRUE(reference && plain && !fromIco.pictures.empty() && !fromIcns.pictures.empty());
  for (const core::Bitmap* picture : {&*plain, &fromIco.pictures[0].bitmap, &fromIcns.pictures[0].bitmap})
    for (int i = 0; i < 32 * 32; ++i) {
      const core::Bgra c = picture->pixel(i % 32, i / 32);
      const std::uint8_t* r = reference->at(i % 32, i / 32);
      for (auto [ours, theirs] : {std::pair{c.red, r[0]}, {c.green, r[1]}, {c.blue, r[2]}, {c.alpha, r[3]}})
        ASSERT_LE(std::abs(ours - theirs), 1) << i;
    }
  EXPECT_EQ(plain->pixel(0, 0), (core::Bgra{41, 90, 241, 255})) << "sRGB values, not linear light";
  // A gAMA of 1.0 (linear samples): 128 shows as 186 on an sRGB screen; alpha stays.
  ASSERT_EQ(runCommand("/usr/bin/python3 -c \"from PIL import Image, PngImagePlugin as P; i = P.PngInfo(); "
                       "i.add(b'gAMA', (100000).to_bytes(4, 'big')); Image.new('RGBA', (2, 2), (128, 0, 255, 100)).save('" +
                       (dir / "g.png").string() + "', pnginfo=i)\""), 0);
  EXPECT_EQ(core::decodePng(readFile(dir / "g.png"))->pixel(1, 1), (core::Bgra{255, 0, 186, 100}));
}
