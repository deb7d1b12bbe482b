// The transparency of families read from classic sources, as every writer puts it in its files
// and independent decoders read it back; PNG samples of 16 bits and gAMA chunks read as shown.
#include <gtest/gtest.h>

#include <array>

#include "codecs/png_codec.h"
#include "mac/icns.h"
#include "mac/save_commands.h"
#include "formats/iconset.h"
#include "formats/open_command.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"
#include "formats/pictures.h"
#include "win/ico_writer.h"
#include "support/save_command.h"

using namespace vexilo;
using namespace vexilo::test;
using core::SlotId;

namespace {

// The alpha of every pixel as a 1-bit mask says it: black opaque, white transparent.
void expectMaskAlpha(const std::optional<RgbaImage>& image, const core::Bitmap& mask, const std::string& what) {
  ASSERT_TRUE(image && image->width == mask.width()) << what;
  for (int i = 0; i < mask.width() * mask.height(); ++i)
    ASSERT_EQ(image->at(i % mask.width(), i / mask.width())[3], mask.pixel(i % mask.width(), i / mask.width()).blue ? 0 : 255) << what << " " << i;
}


// Compares the alpha of each written icns (inside MacBinary files too) with the .ico's own.
constexpr std::string_view kCheckScript = R"PY(
import glob, io, os, subprocess
from PIL import Image, IcoImagePlugin, IcnsImagePlugin

def ico_alpha(path, s):
    ico = IcoImagePlugin.IcoFile(open(path, 'rb'))
    entries = [e for e in ico.entry if e['dim'] == (s, s)]
    if not entries: return None
    depth = max(e['color_depth'] for e in entries)
    return list(ico.getimage((s, s), depth).convert('RGBA').getchannel('A').getdata())

def icns_in(data):  # the first icns found whole inside the bytes
    at = data.find(b'icns')
    while at >= 0:
        n = int.from_bytes(data[at + 4:at + 8], 'big')
        if 8 < n <= len(data) - at:
            try:
                IcnsImagePlugin.IcnsImageFile(io.BytesIO(data[at:at + n]))
                return data[at:at + n]
            except Exception: pass
        at = data.find(b'icns', at + 1)

def icns_alpha(data, s):
    im = IcnsImagePlugin.IcnsImageFile(io.BytesIO(data))
    if (s, s, 1) not in im.info['sizes']: return None
    im.size = (s, s, 1); im.load()
    return list(im.convert('RGBA').getchannel('A').getdata())

def compare(what, want, got):
    if got is None: print('DIFF', what, 'missing'); return
    worst = max(abs(a - b) for a, b in zip(want, got))
    print('DIFF' if worst > 1 else 'same', what, worst)

for line in open('manifest'):
    ico, n = line.rstrip('\n').split('\t')
    subprocess.run(['icns2png', '-x', '-o', '.', n + '.icns'], capture_output=True)
    for s in (16, 32, 48):
        want = ico_alpha(ico, s)
        if want is None: continue
        if len(set(want)) > 2: print('soft', ico, s)
        outputs = {n + '.icns': s, n + '.slot' + str(s): s, n + '.rsrc.bin': s, n + '.custom.bin': s if s > 16 else 0}
        for out, size in outputs.items():
            if size: compare(out + ' ' + str(s), want, icns_alpha(icns_in(open(out, 'rb').read()), s) if os.path.exists(out) else None)
        png = '%s_%dx%dx32.png' % (n, s, s)
        compare(png, want, list(Image.open(png).convert('RGBA').getchannel('A').getdata()) if os.path.exists(png) else None)
)PY";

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
    core::applyFamily(s.ctx, formats::decodeIconFile(readFile(sharedDir() / "corpus" / name), name));
    TempDir dir;
    writeFile(dir / "f.ico", win::writeIcoFamily(s.board));
    writeFile(dir / "f.icns", mac::writeIcnsFamily(s.board));
    ASSERT_EQ(test::runSave(s.ctx, core::Command::SaveIconset, (dir / "f.iconset").string()), core::Outcome::Written);
    const auto icns = decodeIcnsWithIcns2png(dir / "f.icns");
    for (int side : {16, 32}) {
      // The mask of the size (widened in place by the writers), for 32 pixels imNB when im32 is empty.
      const SlotId mask = side == 16 ? SlotId::im16 : s.board.slot(SlotId::im32).holdsPicture() ? SlotId::im32 : SlotId::imNB;
      if (!s.board.slot(*core::colourSlotOf(side, side)).holdsPicture() || !s.board.slot(mask).holdsPicture()) continue;
      const core::Bitmap& bits = *s.board.slot(mask).picture;
      const std::string size = std::to_string(side) + "x" + std::to_string(side), png = (dir / (size + ".png")).string();
      s.board.select(*core::colourSlotOf(side, side));
      s.prompter.paths = {png};
      ASSERT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsPng), core::Outcome::Written);
      expectMaskAlpha(decodeWithPillow(png), bits, "PNG export " + size);
      ASSERT_EQ(runCommand("icotool -x -w " + std::to_string(side) + " -o " + shellQuote(png) + " " + shellQuote((dir / "f.ico").string())), 0);
      expectMaskAlpha(decodeWithPillow(png), bits, "icotool " + size);
      expectMaskAlpha(icns.count(size + "x32") ? std::optional(icns.at(size + "x32")) : std::nullopt, bits, "icns2png " + size);
      expectMaskAlpha(decodeWithPillow(dir / "f.iconset" / ("icon_" + size + ".png")), bits, ".iconset " + size);
    }
  }
}

// Every Mac file written from a Windows icon keeps the alpha of its 16, 32 and 48 pixel
// entries: Pillow reads the entry the board takes (the deepest of its size) and each icns inside
// the written files; icns2png reads the family too.
TEST(WrittenAlpha, WindowsAlphaReachesEveryMacFile) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_ICNS2PNG();
  std::vector<std::filesystem::path> icos = {dataFile("peer_magick_32bit.ico"), dataFile("peer_magick_8bit.ico")};
  if (sharedAvailable())
    for (const char* folder : {"ico", "ico/edge"})
      for (const auto& entry : std::filesystem::directory_iterator(sharedDir() / "corpus" / folder))
        if (entry.path().extension() == ".ico") icos.push_back(entry.path());
  TempDir dir;
  std::string manifest;
  for (std::size_t i = 0; i < icos.size(); ++i) {
    Session s;
    core::applyFamily(s.ctx, formats::decodeIconFile(readFile(icos[i]), icos[i].string()));
    const auto out = [&](const char* kind) { return (dir / (std::to_string(i) + kind)).string(); };
    writeFile(out(".icns"), mac::writeIcnsFamily(s.board));
    for (SlotId slot : {SlotId::ic16, SlotId::ic32, SlotId::ic48})
      if (const auto one = mac::writeSlotIcns(s.board, slot); one && s.board.slot(slot).holdsPicture())
        writeFile(out(".slot") + std::to_string(core::controlSize(slot).width), *one);
    s.prompter.paths = {out(".rsrc.bin"), out(".custom.bin")};
    test::runSave(s.ctx, core::Command::SaveResourceFork);
    test::runSave(s.ctx, core::Command::SaveCustomIcon);
    manifest += icos[i].string() + "\t" + std::to_string(i) + "\n";
  }
  writeFile(dir / "manifest", core::Bytes(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()));
  writeFile(dir / "check.py", core::Bytes(reinterpret_cast<const std::uint8_t*>(kCheckScript.data()), kCheckScript.size()));
  ASSERT_EQ(runCommand("cd " + shellQuote(dir.path().string()) + " && /usr/bin/python3 check.py > report"), 0);
  const auto report = readFile(dir / "report");
  const std::string text(report.begin(), report.end());
  EXPECT_EQ(text.find("DIFF"), std::string::npos) << text;
  EXPECT_NE(text.find("soft "), std::string::npos) << "no entry with levels of alpha was compared\n" << text;
}

// Against Pillow's decode of ImageMagick's 8-bit conversion of the same file, within one level.
// A gAMA of 1.0 (linear samples): 128 shows as 186 on an sRGB screen.
TEST(PngReading, SixteenBitSamplesRoundedAndGammaAsShown) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick");
  TempDir dir;
  const auto at = [&](const char* name) { return shellQuote((dir / name).string()); };
  ASSERT_EQ(runCommand("convert -size 32x32 gradient:'rgb(241,90,41)'-'rgba(10,200,250,0.3)' -depth 16 PNG64:" + at("a16.png") +
                       " && convert " + at("a16.png") + " -depth 8 " + at("a8.png") +
                       " && convert -size 2x2 xc:'rgb(128,0,255)' -set gamma 1.0 PNG32:" + at("g.png")), 0);
  const auto ours = core::decodePng(readFile(dir / "a16.png"));
  const auto reference = decodeWithPillow(dir / "a8.png");
  ASSERT_TRUE(ours && reference);
  for (int i = 0; i < 32 * 32 * 4; ++i) {
    const core::Bgra c = ours->pixel(i / 4 % 32, i / 128);
    ASSERT_LE(std::abs(std::array{c.red, c.green, c.blue, c.alpha}[i % 4] - reference->rgba[i]), 1) << i;
  }
  EXPECT_EQ(core::decodePng(readFile(dir / "g.png"))->pixel(1, 1), (core::Bgra{255, 0, 186, 255}));
}
