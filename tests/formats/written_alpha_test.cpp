// The transparency of families read from Windows icons and classic sources, as every writer puts
// it in its files and independent decoders read it back.
#include <gtest/gtest.h>

#include "mac/icns.h"
#include "formats/open_command.h"
#include "support/format_cases.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"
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
    ico, n, source = line.rstrip('\n').split('\t')
    subprocess.run(['icns2png', '-x', '-o', '.', n + '.icns'], capture_output=True)
    for s in (16, 32, 48):
        want = ico_alpha(ico, s)
        if want is None: continue
        if len(set(want)) > 2: print('soft', ico, s)
        outputs = {n + '.icns': s, n + '.slot' + str(s): s, n + '.rsrc.bin': s, n + '.custom.bin': s if s > 16 and source == 'ico' else 0}
        for out, size in outputs.items():
            if size: compare(out + ' ' + str(s), want, icns_alpha(icns_in(open(out, 'rb').read()), s) if os.path.exists(out) else None)
        # icns2png's picture of the family, the slot's PNG export and the .iconset's file (none at 48).
        for png in ['%s_%dx%dx32.png' % (n, s, s), '%s.png%d' % (n, s)] + ['%s.iconset/icon_%dx%d.png' % (n, s, s)] * (s < 48):
            compare(png, want, list(Image.open(png).convert('RGBA').getchannel('A').getdata()) if os.path.exists(png) else None)
)PY";

}  // namespace

// Every file written from a Windows icon keeps the alpha of its 16, 32 and 48 pixel entries:
// Pillow reads the entry the board takes (the deepest of its size), each icns inside the written
// Mac files, the PNG exports and the .iconset's files; icns2png reads the family too. Families
// read from classic sources go through the .ico written from them, whose alpha icotool reads as
// their masks (widened in place by the writers; for 32 pixels imNB when im32 is empty).
TEST(WrittenAlpha, IconAlphaAndClassicMasksReachEveryWrittenFile) {
  VEXILO_REQUIRE_PILLOW();
  VEXILO_REQUIRE_ICNS2PNG();
  VEXILO_REQUIRE_TOOL(runCommand("command -v icotool >/dev/null") == 0, "icotool (icoutils)");
  std::vector<std::filesystem::path> icos = {dataFile("peer_magick_32bit.ico"), dataFile("peer_magick_8bit.ico")};
  std::vector<bool> classic(icos.size(), false);
  if (sharedAvailable()) {
    for (const char* folder : {"ico", "ico/edge"})
      for (const auto& entry : std::filesystem::directory_iterator(sharedDir() / "corpus" / folder))
        if (entry.path().extension() == ".ico") icos.push_back(entry.path()), classic.push_back(false);
    for (const char* name : {"rsrc/apple1991_Desktop.rsrc", "macbinary/hfsutils_Desktop.bin", "raw/apple1991_Desktop_id4238.ICN#",
                             "ico/pillow_hopper_mask.ico", "ico/minivmac_ICONAPPW.ico"})
      icos.push_back(sharedDir() / "corpus" / name), classic.push_back(true);
  }
  TempDir dir;
  std::string manifest;
  for (std::size_t i = 0; i < icos.size(); ++i) {
    SCOPED_TRACE(icos[i].string());
    Session s;
    core::applyFamily(s.ctx, formats::decodeIconFile(readFile(icos[i]), icos[i].string()));
    const auto out = [&](const std::string& kind) { return (dir / (std::to_string(i) + kind)).string(); };
    writeFile(out(".icns"), mac::writeIcnsFamily(s.board));
    writeFile(out(".ico"), win::writeIcoFamily(s.board));
    ASSERT_EQ(test::runSave(s.ctx, core::Command::SaveIconset, out(".iconset")), core::Outcome::Written);
    for (SlotId slot : {SlotId::ic16, SlotId::ic32, SlotId::ic48}) {
      const int side = core::controlSize(slot).width;
      if (!s.board.slot(slot).holdsPicture()) continue;
      if (const auto one = mac::writeSlotIcns(s.board, slot)) writeFile(out(".slot" + std::to_string(side)), *one);
      s.board.select(slot);
      s.prompter.paths = {out(".png" + std::to_string(side))};
      ASSERT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsPng), core::Outcome::Written);
      // The mask of the size, for 32 pixels imNB when im32 is empty.
      const SlotId mask = side == 16 ? SlotId::im16 : s.board.slot(SlotId::im32).holdsPicture() ? SlotId::im32 : SlotId::imNB;
      if (!classic[i] || side == 48 || !s.board.slot(mask).holdsPicture()) continue;
      const std::string png = out(".icotool.png");
      ASSERT_EQ(runCommand("icotool -x -w " + std::to_string(side) + " -o " + shellQuote(png) + " " + shellQuote(out(".ico"))), 0);
      expectMaskAlpha(decodeWithPillow(png), *s.board.slot(mask).picture, "icotool " + std::to_string(side));
    }
    s.prompter.paths = {out(".rsrc.bin"), out(".custom.bin")};
    test::runSave(s.ctx, core::Command::SaveResourceFork);
    test::runSave(s.ctx, core::Command::SaveCustomIcon);  // compared for Windows sources: a classic custom icon's mask is its own
    manifest += (classic[i] ? out(".ico") : icos[i].string()) + "\t" + std::to_string(i) + (classic[i] ? "\tmac\n" : "\tico\n");
  }
  writeText(dir / "manifest", manifest);
  writeText(dir / "check.py", kCheckScript);
  ASSERT_EQ(runCommand("cd " + shellQuote(dir.path().string()) + " && /usr/bin/python3 check.py > report"), 0);
  const std::string text = readText(dir / "report");
  EXPECT_EQ(text.find("DIFF"), std::string::npos) << text;
  EXPECT_NE(text.find("soft "), std::string::npos) << "no entry with levels of alpha was compared\n" << text;
}
