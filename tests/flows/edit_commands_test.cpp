// Cut, Copy, Paste and Wipe Out on the board model, with a clipboard in memory.
#include <gtest/gtest.h>

#include "flows/edit_commands.h"
#include "support/pictures.h"

using namespace vexilo::core;
using vexilo::test::pattern;

namespace {

// Holds at most one picture, tagged with the depth ordinal of its format at the moment it is set.
struct MemoryClipboard : Clipboard {
  std::optional<ClipboardBitmap> held;
  bool hasBitmap() const override { return held.has_value(); }
  void setBitmap(const Bitmap& b) override { held = ClipboardBitmap{b, depthOrdinal(b.format())}; }
  std::optional<ClipboardBitmap> read() const override { return held; }
};

}  // namespace

TEST(EditCommands, CopyWidensCutKeepsTheFormatPasteUndoesTheCutAndDrawsFromTheTopLeft) {
  IconSet board;
  MemoryClipboard clipboard;
  const Bitmap four = pattern(32, 32, PixelFormat::Bits4);
  board.offerBitmap(SlotId::ic32, four);
  board.offerBitmap(SlotId::icNB, four);
  EXPECT_FALSE(copySlot(board, clipboard, SlotId::ic16) || cutSlot(board, clipboard, SlotId::ic16) ||
               pasteSlot(board, clipboard, SlotId::ic16) || clipboard.held) << "an empty slot leaves the clipboard alone";
  ASSERT_TRUE(copySlot(board, clipboard, SlotId::ic32));
  // Copy widens the slot's picture itself to 32-bit, yet leaves its depth at 2, the 4-bit value.
  EXPECT_EQ(board.slot(SlotId::ic32).depth, 2) << "the recorded depth stays";
  Bitmap wide = four;
  wide.convertTo(PixelFormat::Bits32);
  EXPECT_TRUE(*board.slot(SlotId::ic32).picture == wide && *clipboard.bitmap() == wide);
  ASSERT_TRUE(cutSlot(board, clipboard, SlotId::icNB));
  // Cut hands over the picture in its own 4-bit format, unwidened.
  EXPECT_EQ(*clipboard.bitmap(), four);
  EXPECT_FALSE(board.slot(SlotId::icNB).filled() || board.slot(SlotId::icNB).picture);
  ASSERT_TRUE(pasteSlot(board, clipboard, SlotId::icNB));
  // Paste takes the depth 2 from the clipboard's tag.
  EXPECT_TRUE(*board.slot(SlotId::icNB).picture == four && board.slot(SlotId::icNB).depth == 2);
  // Paste draws from the top-left and records the depth.
  const Bitmap small = pattern(5, 3);
  clipboard.setBitmap(pattern(300, 300, PixelFormat::Bits24));
  ASSERT_TRUE(pasteSlot(board, clipboard, SlotId::ic16));
  const Bitmap before = *board.slot(SlotId::ic16).picture;
  // The 16x16 slot keeps only the top-left of the 300x300 picture and records 6, the 24-bit depth.
  EXPECT_TRUE(before == pattern(16, 16, PixelFormat::Bits24) && board.slot(SlotId::ic16).depth == 6) << "top-left";
  clipboard.setBitmap(small);
  ASSERT_TRUE(pasteSlot(board, clipboard, SlotId::ic16) && pasteSlot(board, clipboard, SlotId::im16));
  // The 5x3 paste records 7 in place of the earlier 6, because the depth comes from the
  // clipboard's tag.
  EXPECT_EQ(board.slot(SlotId::ic16).depth, 7);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool covered = x < 5 && y < 3;  // alpha included; the rest keeps what was there
      const Bgra pasted = covered ? small.pixel(x, y) : kWhite;
      // ic16 held the 300x300 paste, so outside the 5x3 area it keeps that; im16 was empty and
      // shows white there.
      ASSERT_EQ(board.slot(SlotId::ic16).picture->pixel(x, y), covered ? pasted : before.pixel(x, y));
      ASSERT_EQ(board.slot(SlotId::im16).picture->pixel(x, y), pasted);
    }
  clipboard.held->depth = -1;  // a format without a name still fills the slot
  ASSERT_TRUE(pasteSlot(board, clipboard, SlotId::im32));
  EXPECT_TRUE(board.slot(SlotId::im32).depth == -1 && board.slot(SlotId::im32).filled());
}

TEST(EditCommands, WipeOutEmptiesWhatTheTabShows) {
  IconSet board;
  for (SlotId id : kBoardSlots)
    board.offerBitmap(id, pattern(controlSize(id).width, controlSize(id).height, PixelFormat::Bits8));
  const IconSet filled = board, fresh;
  // Two boards agree on a slot when depth and picture match and, for a pasteboard, the number of
  // cells used.
  auto same = [&](const IconSet& other, SlotId id) {
    const Slot &a = board.slot(id), &b = other.slot(id);
    return a.depth == b.depth && a.picture == b.picture &&
           (!isPasteboard(id) || board.cursor(id).count == other.cursor(id).count);
  };
  // Palettes wipes nothing, Pasteboard empties only the pasteboards, and Board empties only the
  // board slots.
  for (auto [tab, boardAs, pasteboardsAs] : {std::tuple{MainTab::Palettes, &filled, &filled},
                                             {MainTab::Pasteboard, &filled, &fresh}, {MainTab::Board, &fresh, &filled}}) {
    board = filled;
    wipeOut(board, tab);
    for (SlotId id : kBoardSlots) EXPECT_TRUE(same(*boardAs, id)) << slotName(id);
    for (SlotId id : kPasteboards) EXPECT_TRUE(same(*pasteboardsAs, id)) << slotName(id);
  }
}
