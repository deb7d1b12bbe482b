// Undo and Redo over every command that changes the board: each step taken back and done again
// gives the board exactly as it was, pictures, depths, pasteboards and their cursors; whether the
// board changed since it was saved.
#include <functional>

#include <gtest/gtest.h>

#include "flows/edit_commands.h"
#include "flows/history.h"
#include "imageops/colour_depth.h"
#include "imageops/masks.h"
#include "imageops/premultiply.h"
#include "imageops/rotation.h"
#include "formats/open_command.h"
#include "support/fake_prompter.h"
#include "support/format_cases.h"
#include "support/pictures.h"
#include "support/shared_data.h"

using namespace vexilo;
using core::SlotId;

namespace {

struct MemoryClipboard : core::Clipboard {
  std::optional<core::ClipboardBitmap> held;
  bool hasBitmap() const override { return held.has_value(); }
  void setBitmap(const core::Bitmap& b) override { held = core::ClipboardBitmap{b, core::depthOrdinal(b.format())}; }
  std::optional<core::ClipboardBitmap> read() const override { return held; }
};

class History : public ::testing::Test {
 protected:
  // Runs a command as the window does: one step, when it changed anything.
  bool step(const std::function<void()>& command) {
    history.begin(board);
    command();
    const bool made = history.commit(board);
    if (made) boards.push_back(board);
    return made;
  }
  core::IconSet board;
  core::BoardHistory history;
  test::FakePrompter prompter;
  core::CommandContext ctx{board, prompter};
  MemoryClipboard clipboard;
  std::vector<core::IconSet> boards{board};
};

TEST_F(History, EveryCommandIsTakenBackAndDoneAgainExactly) {
  using imageops::Turn;
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"import a modern family", [&] { formats::openIconFile(ctx, test::dataFile("modern.icns").string()); }},
      {"import a classic icon", [&] { formats::openIconFile(ctx, test::dataFile("peer_magick_8bit.ico").string()); }},
      {"copy then paste", [&] { core::copySlot(board, clipboard, SlotId::ic32); core::pasteSlot(board, clipboard, SlotId::ic16); }},
      {"create mask", [&] { imageops::createMask(board, SlotId::ic16); }},
      {"create all masks", [&] { imageops::createAllMasks(board); }},
      {"180", [&] { imageops::turnSlot(board, SlotId::ic512, Turn::Half); }},
      {"a hotspot", [&] { board.setHotspot(SlotId::ic32, core::Hotspot{5, 6}); }},
      {"left", [&] { imageops::turnSlot(board, SlotId::ic32, Turn::Left); }},
      {"right", [&] { imageops::turnSlot(board, SlotId::ic256, Turn::Right); }},
      {"flip h", [&] { imageops::turnSlot(board, SlotId::ic128, Turn::FlipHorizontal); }},
      {"flip v", [&] { imageops::turnSlot(board, SlotId::ic16, Turn::FlipVertical); }},
      {"8 bits", [&] { imageops::convertSlot(board, SlotId::ic32, core::PixelFormat::Bits8); }},
      {"1 bit", [&] { imageops::convertSlot(board, SlotId::ic128, core::PixelFormat::Bits1); }},
      {"a translucent picture", [&] { board.offerBitmap(SlotId::ic48, test::pattern(48, 48)); }},
      {"premultiply", [&] { imageops::premultiplySlot(board, SlotId::ic48); }},
      {"demultiply", [&] { imageops::unpremultiplySlot(board, SlotId::ic48); }},
      {"cut", [&] { core::cutSlot(board, clipboard, SlotId::ic16); }},
      {"wipe out the board", [&] { core::wipeOut(board, core::MainTab::Board); }},
      {"wipe out a pasteboard", [&] { board.select(SlotId::PB32); core::wipeOut(board, core::MainTab::Pasteboard); }},
      {"wipe out the large sizes", [&] { core::wipeOut(board, core::MainTab::Large); }},
  };
  EXPECT_FALSE(history.isModified());
  for (const auto& [name, command] : commands) EXPECT_TRUE(step(command)) << name << " changed nothing";
  // A pasteboard that fills up: its cursor stops, and comes back with the step.
  for (int i = 0; i < 40; ++i) step([&] { board.addToPasteboard(test::pattern(16, 16)); });
  // Neither selecting nor a command that changes nothing is a step.
  EXPECT_FALSE(step([&] { board.select(SlotId::ic48); }) || step([&] { imageops::turnSlot(board, SlotId::ic48, Turn::Half); }));
  EXPECT_TRUE(history.isModified());
  history.markSaved();

  const std::size_t steps = boards.size() - 1;
  ASSERT_EQ(history.undoSteps(), std::min(steps, core::BoardHistory::kMaxSteps));
  const std::size_t oldest = steps - history.undoSteps();
  for (std::size_t k = steps; k > oldest; --k) {
    ASSERT_TRUE(history.undo(board));
    ASSERT_EQ(test::boardDifference(board, boards[k - 1]), "") << "undoing step " << k;
  }
  EXPECT_FALSE(history.undo(board)) << "the oldest steps beyond the limit are gone";
  EXPECT_TRUE(history.isModified());
  for (std::size_t k = oldest + 1; k <= steps; ++k) {
    ASSERT_TRUE(history.redo(board));
    ASSERT_EQ(test::boardDifference(board, boards[k]), "") << "redoing step " << k;
  }
  EXPECT_FALSE(history.canRedo() || history.isModified()) << "steps undone back to the saved board are no change";
  // Taken back twice, then a new step: what was taken back can no longer be redone, nor the saved
  // board reached again.
  history.undo(board), history.undo(board);
  EXPECT_TRUE(history.canRedo());
  EXPECT_TRUE(step([&] { board.offerBitmap(SlotId::ic32, test::pattern(32, 32)); }));
  EXPECT_FALSE(history.canRedo() || history.redo(board));
  EXPECT_TRUE(history.isModified());
  EXPECT_EQ(board.selected(), SlotId::ic48) << "undo leaves the selection where it is";
}

// A step holds only the slots it changed, deflated: fifty edits of a large slot cost little and
// each comes back exactly (format and palette too) however often it goes back and forth.
TEST_F(History, StepsHoldOnlyTheSlotsTheyChangedAndComeBackExactly) {
  board.offerBitmap(SlotId::ic1024, test::pattern(1024, 1024));
  board.offerBitmap(SlotId::ic512, test::pattern(512, 512));
  board.offerBitmap(SlotId::ic32, test::pattern(32, 32));
  boards = {board};
  for (int i = 0; i < 50; ++i)
    step([&] {
      if (i == 30) imageops::convertSlot(board, SlotId::ic512, core::PixelFormat::Bits8);
      else imageops::turnSlot(board, SlotId::ic512, i % 3 ? imageops::Turn::Left : imageops::Turn::FlipVertical);
    });
  ASSERT_EQ(history.undoSteps(), 50u);
  EXPECT_LT(history.pictureBytes(), 50u * 512 * 512 * 4 / 8);
  for (int k = 49; k >= 0; --k) {
    ASSERT_TRUE(history.undo(board));
    if (k % 10 == 0 || k == 30) {
      ASSERT_EQ(test::boardDifference(board, boards[static_cast<std::size_t>(k)]), "") << k;
    }
  }
  for (int k = 1; k <= 50; ++k) ASSERT_TRUE(history.redo(board));
  EXPECT_EQ(test::boardDifference(board, boards.back()), "");
  // Sixty turns of a small slot push the large steps out; the large pictures are not copied.
  for (int i = 0; i < 60; ++i) step([&] { imageops::turnSlot(board, SlotId::ic32, imageops::Turn::Left); });
  EXPECT_EQ(history.undoSteps(), core::BoardHistory::kMaxSteps);
  EXPECT_EQ(history.pictureBytes(), core::BoardHistory::kMaxSteps * 32 * 32 * 4);
  // Nested calls make one step, the outermost.
  history.begin(board);
  EXPECT_FALSE(step([&] { imageops::turnSlot(board, SlotId::ic32, imageops::Turn::FlipVertical); }));
  EXPECT_TRUE(history.commit(board));
}

}  // namespace
