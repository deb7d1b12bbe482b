// Animated cursors laid out by hand around cursor frames icotool made, with a sequence that
// shows them out of order.
#include <gtest/gtest.h>

#include <string>

#include "codecs/png_codec.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"
#include "win/ani_reader.h"

using namespace vexilo;
using namespace vexilo::test;
using core::ByteBuffer;
using core::SlotId;

namespace {

// A RIFF chunk: its id, its little-endian length, its data padded to an even length.
ByteBuffer chunk(std::string_view id, const ByteBuffer& data) {
  ByteBuffer out(id.begin(), id.end());
  core::appendLE32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2) out.push_back(0);
  return out;
}

ByteBuffer words(std::initializer_list<std::uint32_t> values) {
  ByteBuffer out;
  for (std::uint32_t v : values) core::appendLE32(out, v);
  return out;
}

}  // namespace

TEST(AnimatedCursor, StepsShowFramesInTheirOrderAndCutsAreDamage) {
  VEXILO_REQUIRE_TOOL(runCommand("command -v icotool >/dev/null") == 0, "icotool (icoutils)");
  TempDir dir;
  ByteBuffer frames = {'f', 'r', 'a', 'm'};
  for (const char* size : {"16", "32", "48"}) {
    const std::string cur = (dir / (std::string(size) + ".cur")).string();
    ASSERT_EQ(runCommand("icotool -c --cursor --hotspot-x=3 --hotspot-y=4 -o " + shellQuote(cur) + " " +
                         shellQuote(dataFile(std::string("src_") + size + ".png").string())), 0);
    frames = concat({frames, chunk("icon", readFile(cur))});
  }
  // 3 frames, 4 steps of 10 to 40 jiffies: the 48, the 16, the 48 again, the 32.
  const ByteBuffer file = chunk("RIFF", concat({{'A', 'C', 'O', 'N'}, chunk("anih", words({36, 3, 4, 0, 0, 0, 0, 10, 3})),
                                                chunk("rate", words({10, 20, 30, 40})), chunk("seq ", words({2, 0, 2, 1})),
                                                chunk("LIST", frames)}));
  const win::AnimatedCursor cursor = win::readAnimatedCursor(file);
  EXPECT_TRUE(!cursor.damaged && cursor.frames.size() == 3u);
  EXPECT_EQ(cursor.sequence, (std::vector<std::uint32_t>{2, 0, 2, 1}));
  EXPECT_EQ(cursor.rates, (std::vector<std::uint32_t>{10, 20, 30, 40}));
  // The first frame shown fills the board; the others only the pasteboard.
  Session s;
  core::applyFamily(s.ctx, win::decodeAnimatedCursor(file));
  ASSERT_TRUE(s.board.slot(SlotId::ic48).holdsPicture());
  EXPECT_EQ(core::alphaLevels(s.picture(SlotId::ic48)), core::alphaLevels(*core::decodePng(readFile(dataFile("src_48.png")))));
  EXPECT_FALSE(s.board.slot(SlotId::ic16).filled() || s.board.slot(SlotId::ic32).filled());
  EXPECT_TRUE(s.board.cursor(SlotId::PB16).count > 0 && s.board.cursor(SlotId::PB32).count > 0);
  // Cut anywhere after its form type, or stepping to a frame it lacks: damaged. A step count no
  // cursor has (the fuzzer's first finding asked for 16 GB): damage, no steps.
  for (std::size_t cut : {std::size_t{20}, std::size_t{60}, file.size() / 2, file.size() - 1})
    EXPECT_TRUE(win::decodeAnimatedCursor(core::Bytes(file).first(cut)).damaged) << cut;
  ByteBuffer wrongStep = file, manySteps = file;
  core::writeLE32(wrongStep.data() + 12 + 8 + 36 + 8 + 16 + 8 + 12, 7);
  EXPECT_TRUE(win::readAnimatedCursor(wrongStep).damaged);
  core::writeLE32(manySteps.data() + 12 + 8 + 8, 0xFFFF0000);
  const win::AnimatedCursor many = win::readAnimatedCursor(manySteps);
  EXPECT_TRUE(many.damaged && many.rates.empty());
  // A rate chunk of no steps, however short and wherever it sits, is damage too.
  const ByteBuffer noRates = chunk("RIFF", concat({{'A', 'C', 'O', 'N'}, chunk("anih", words({36, 3, 4, 0, 0, 0, 0, 10, 3})),
                                                   chunk("seq ", words({2, 0, 2, 1})), chunk("LIST", frames), chunk("rate", {})}));
  EXPECT_TRUE(win::readAnimatedCursor(noRates).damaged);
}
