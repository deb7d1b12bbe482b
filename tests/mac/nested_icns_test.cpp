// icns families nested in an icns: the dark appearance written and read back, seen by Pillow as
// the outer family alone; the template element kept byte for byte; damage inside.
#include <gtest/gtest.h>

#include <tuple>

#include "mac/icns.h"
#include "support/icns_builder.h"
#include "support/temp_dir.h"

using namespace vexilo;
using namespace vexilo::test;
using core::ByteBuffer;

TEST(IcnsNested, DarkFamilyIsOneNestedElementReadBackWholeAndPillowReadsTheOuterFamily) {
  Session s, back;
  core::Bitmap swapped = pattern(128);  // red and blue exchanged: unlike the default pictures
  for (std::size_t i = 0; i < swapped.data().size(); i += 4) std::swap(swapped.data()[i], swapped.data()[i + 2]);
  s.board.offerBitmap(core::SlotId::ic32, pattern(32));
  s.board.offerBitmap(core::SlotId::ic256, pattern(256));
  s.board.editDark().offerBitmap(core::SlotId::ic128, swapped);
  const ByteBuffer file = mac::writeIcnsFamily(s.board);
  // The last record: the dark type, its length, the dark board's own icns; listed in the TOC.
  ByteBuffer tail = concat({{0xFD, 0xD9, 0x2F, 0xA8, 0, 0, 0, 0}, mac::writeIcnsFamily(*s.board.dark())});
  core::writeBE32(tail.data() + 4, static_cast<std::uint32_t>(tail.size()));
  ASSERT_GT(file.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - static_cast<std::ptrdiff_t>(tail.size())));
  const auto tocEnd = file.begin() + 8 + core::readBE32(file.data() + 12);
  EXPECT_NE(std::search(file.begin() + 16, tocEnd, tail.begin(), tail.begin() + 8), tocEnd);

  core::applyFamily(back.ctx, mac::decodeIcns(file));
  ASSERT_TRUE(back.prompter.infos.empty() && back.board.dark());
  EXPECT_TRUE(!back.board.slot(core::SlotId::ic128).filled() && back.board.dark()->slot(core::SlotId::ic128).picture == swapped);
  EXPECT_EQ(mac::writeIcnsFamily(back.board), file);
  VEXILO_REQUIRE_PILLOW();
  TempDir dir;
  writeFile(dir / "dark.icns", file);
  EXPECT_EQ(pillowIcnsSizes(dir / "dark.icns"), (std::vector<int>{32, 256}));
  for (int size : {32, 256}) EXPECT_TRUE(sameRgba(pattern(size), decodeIcnsWithPillow(dir / "dark.icns", size).value())) << size;
}

TEST(IcnsNested, TemplateElementIsWrittenBackAsReadAndDamageInsideMarksTheFamily) {
  const ByteBuffer small = record("is32", flatRle(256, {1, 2, 3, 255}));
  const ByteBuffer silhouette = icnsFile({record("il32", flatRle(1024, {0, 0, 0, 255})), record("l8mk", ByteBuffer(1024, 200))});
  Session s, again;
  core::applyFamily(s.ctx, mac::decodeIcns(icnsFile({small, record("sbtp", silhouette)})));
  EXPECT_TRUE(!s.board.slot(core::SlotId::ic32).filled() && s.board.slot(core::SlotId::PB32).filled()) << "the pasteboard alone";
  const ByteBuffer written = mac::writeIcnsFamily(s.board), sbtp = record("sbtp", silhouette);
  EXPECT_NE(std::search(written.begin(), written.end(), sbtp.begin(), sbtp.end()), written.end());
  core::applyFamily(again.ctx, mac::decodeIcns(written));
  EXPECT_EQ(mac::writeIcnsFamily(again.board), written);
  // In a dark element: a record past its end, a record claiming more, a family nested deeper.
  ByteBuffer longer = icnsFile({small});
  core::writeBE32(longer.data() + 12, 300);
  for (const auto& [inner, damaged, pictures] : {std::tuple{icnsFile({small}), false, 2}, {ByteBuffer(small.begin(), small.end() - 1), true, 1},
                                                 {longer, true, 1}, {icnsFile({record("\xFD\xD9\x2F\xA8", icnsFile({small}))}), false, 1}}) {
    const core::DecodedFamily family = mac::decodeIcns(icnsFile({small, record("\xFD\xD9\x2F\xA8", inner)}));
    EXPECT_TRUE(family.damaged == damaged && family.pictures.size() == std::size_t(pictures) && family.messages.empty()) << inner.size();
  }
}
