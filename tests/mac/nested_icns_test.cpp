// icns families nested in an icns: the dark appearance written and read back, seen by Pillow as
// the outer family alone; the template element kept byte for byte; damage inside; Undo.
#include <gtest/gtest.h>

#include <tuple>

#include "flows/history.h"
#include "mac/icns.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"

using namespace vexilo;
using namespace vexilo::test;
using core::ByteBuffer;
using core::SlotId;

namespace {

const std::string kDark = "\xFD\xD9\x2F\xA8";

// pattern(size) with its colours turned round, so that it differs from the default look's.
core::Bitmap darkPattern(int size) {
  core::Bitmap b = pattern(size);
  for (std::size_t i = 0; i + 3 < b.data().size(); i += 4) std::swap(b.data()[i], b.data()[i + 2]);
  return b;
}

}  // namespace

TEST(IcnsNested, DarkFamilyIsOneNestedElementReadBackWholeAndPillowReadsTheOuterFamily) {
  Session s, back;
  for (int size : {32, 256}) s.board.offerBitmap(*core::colourSlotOf(size, size), pattern(size));
  for (int size : {16, 128, 512}) s.board.editDark().offerBitmap(*core::colourSlotOf(size, size), darkPattern(size));
  const ByteBuffer file = mac::writeIcnsFamily(s.board);
  // The last record: the dark type, its length, then the dark board's own icns; listed in the TOC.
  const ByteBuffer inner = mac::writeIcnsFamily(*s.board.dark());
  ASSERT_EQ(std::string(inner.begin(), inner.begin() + 12), std::string("icns") + std::string(inner.begin() + 4, inner.begin() + 8) + "TOC ");
  const ByteBuffer tail = record(kDark, inner);
  ASSERT_GT(file.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - static_cast<std::ptrdiff_t>(tail.size())));
  EXPECT_EQ(core::readBE32(file.data() + 4), file.size());
  const std::uint32_t tocLength = core::readBE32(file.data() + 12);
  EXPECT_NE(std::search(file.begin() + 16, file.begin() + tocLength + 8, tail.begin(), tail.begin() + 8), file.begin() + tocLength + 8);

  core::applyFamily(back.ctx, mac::decodeIcns(file));
  EXPECT_TRUE(back.prompter.infos.empty()) << "a known element, no message";
  ASSERT_TRUE(back.board.dark());
  for (int size : {16, 32, 128, 256, 512}) {
    const SlotId id = *core::colourSlotOf(size, size);
    const bool dark = size == 16 || size == 128 || size == 512;
    EXPECT_EQ(back.board.slot(id).picture, dark ? std::nullopt : std::optional(pattern(size))) << size;
    EXPECT_EQ(back.board.dark()->slot(id).picture, dark ? std::optional(darkPattern(size)) : std::nullopt) << size;
  }
  EXPECT_EQ(mac::writeIcnsFamily(back.board), file);

  VEXILO_REQUIRE_PILLOW();
  TempDir dir;
  writeFile(dir / "dark.icns", file);
  EXPECT_EQ(pillowIcnsSizes(dir / "dark.icns"), (std::vector<int>{32, 256}));
  for (int size : {32, 256}) {
    const auto pillow = decodeIcnsWithPillow(dir / "dark.icns", size);
    ASSERT_TRUE(pillow) << size;
    EXPECT_TRUE(sameRgba(pattern(size), *pillow)) << size;
  }
}

TEST(IcnsNested, TemplateElementIsWrittenBackAsReadAndDamageInsideMarksTheFamily) {
  const ByteBuffer silhouette = icnsFile({record("il32", flatRle(1024, {0, 0, 0, 255})), record("l8mk", ByteBuffer(1024, 200))});
  const ByteBuffer file = icnsFile({record("is32", flatRle(256, {1, 2, 3, 255})), record("sbtp", silhouette)});
  Session s;
  core::applyFamily(s.ctx, mac::decodeIcns(file));
  EXPECT_TRUE(s.prompter.infos.empty());
  EXPECT_TRUE(s.board.slot(SlotId::ic16).filled() && !s.board.slot(SlotId::ic32).filled() && s.board.slot(SlotId::PB32).filled())
      << "the template's picture goes to the pasteboard alone";
  ASSERT_TRUE(s.board.keptTemplate());
  EXPECT_EQ(*s.board.keptTemplate(), silhouette);
  const ByteBuffer written = mac::writeIcnsFamily(s.board);
  const ByteBuffer sbtp = record("sbtp", silhouette);
  EXPECT_NE(std::search(written.begin(), written.end(), sbtp.begin(), sbtp.end()), written.end());
  Session again;
  core::applyFamily(again.ctx, mac::decodeIcns(written));
  EXPECT_EQ(mac::writeIcnsFamily(again.board), written);

  // Inside a nested family: a record running past its end, a header claiming more, and a
  // family nested one level further, which is passed over without a word.
  const ByteBuffer small = record("is32", flatRle(256, {9, 9, 9, 255}));
  ByteBuffer longer = icnsFile({small});
  core::writeBE32(longer.data() + 12, 300);
  const std::tuple<ByteBuffer, bool, long> cases[] = {
      {icnsFile({small}), false, 1},
      {ByteBuffer(small.begin(), small.end() - 1), true, 0},
      {longer, true, 0},
      {icnsFile({record(kDark, icnsFile({small}))}), false, 0},
  };
  for (const auto& [inner, damaged, count] : cases) {
    const core::DecodedFamily family = mac::decodeIcns(icnsFile({small, record(kDark, inner)}));
    EXPECT_EQ(family.damaged, damaged) << inner.size();
    EXPECT_TRUE(family.messages.empty());
    const auto darkOnes = std::count_if(family.pictures.begin(), family.pictures.end(),
                                        [](const core::DecodedPicture& p) { return p.appearance == core::Appearance::Dark; });
    EXPECT_EQ(darkOnes, count) << inner.size();
  }
}

TEST(IcnsNested, ReadingADarkFamilyIsOneUndoStepAndTintedPicturesAreLeft) {
  Session s;
  core::BoardHistory history;
  core::DecodedFamily family = mac::decodeIcns(icnsFile({record(kDark, icnsFile({record("is32", flatRle(256, {9, 9, 9, 255}))}))}));
  family.offer(SlotId::ic32, pattern(32));
  family.pictures.back().appearance = core::Appearance::Tinted;
  history.begin(s.board);
  core::applyFamily(s.ctx, family);
  ASSERT_TRUE(history.commit(s.board) && s.board.dark() && !s.board.slot(SlotId::ic32).filled());
  EXPECT_TRUE(history.isModified());
  const core::IconSet* read = s.board.dark();
  history.undo(s.board);
  EXPECT_FALSE(s.board.dark());
  history.redo(s.board);
  EXPECT_EQ(s.board.dark(), read);
  EXPECT_TRUE(s.board.dark()->slot(SlotId::ic16).filled());
}
