// Undo and Redo: the board's changes, one step a command, as the slots held before it.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/icon_set.h"

namespace vexilo::core {

class BoardHistory {
 public:
  // Steps kept; the oldest goes when a new one comes beyond this.
  static constexpr std::size_t kMaxSteps = 50;

  // Around a command that may change the board: begin() keeps a copy of the board, commit()
  // compares and keeps, of what changed, only the slots (and the pasteboard cursors, the dark
  // family and the kept template element) as they were. A command that changed nothing makes no step; one that did clears what could be
  // redone. Calls may nest: the outermost pair makes the step. Returns whether it made one.
  void begin(const IconSet& board);
  bool commit(const IconSet& board);

  bool canUndo() const { return !done_.empty(); }
  bool canRedo() const { return !undone_.empty(); }
  std::size_t undoSteps() const { return done_.size(); }
  // Puts back the slots of the last step (or the last undone); the step then holds what they
  // were replaced with, to go the other way. The selection is left where it is.
  bool undo(IconSet& board);
  bool redo(IconSet& board);
  // Bytes of pictures the steps hold.
  std::size_t pictureBytes() const;

  // The board as it is now was saved; isModified() tells whether it has changed since, by the
  // steps made, undone and redone (undoing back to the saved board is no change). A new step
  // made after undoing past the save leaves the saved board out of reach.
  void markSaved() { saved_ = position_; }
  bool isModified() const { return position_ != saved_; }

 private:
  // A slot as a step keeps it: a large picture's pixels deflated (undoing fifty turns of a
  // 1024-pixel picture would otherwise hold 200 MB), the rest as it is.
  struct KeptSlot {
    SlotId id;
    Slot slot;  // its picture left out when packed
    struct Packed {
      int width, height;
      PixelFormat format;
      Palette palette;
      std::size_t size;  // bytes of pixels
      ByteBuffer deflated;
    };
    std::optional<Packed> packed;
  };
  static KeptSlot keep(SlotId id, Slot slot);
  static Slot restore(KeptSlot& kept);

  struct Step {
    std::vector<KeptSlot> changed;
    std::array<PasteboardCursor, 4> cursors;
    // The dark family and the kept template element, when the step changed either: shared
    // with the board they came from, which copies them before it edits them.
    bool extras = false;
    std::shared_ptr<IconSet> dark;
    std::shared_ptr<const ByteBuffer> keptTemplate;
  };
  static void exchange(IconSet& board, Step& step);
  // The last step of `from` put back on the board and moved onto `to`.
  static bool replay(IconSet& board, std::deque<Step>& from, std::deque<Step>& to);

  std::optional<IconSet> before_;
  int depth_ = 0;
  std::deque<Step> done_;
  std::deque<Step> undone_;
  // Steps made or redone less steps undone, and its value when the board was saved (-1: never
  // again reachable).
  long position_ = 0;
  long saved_ = 0;
};

}  // namespace vexilo::core
