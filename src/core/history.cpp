/*
 * Records undoable steps of board edits. begin snapshots the board at the outermost of nested
 * calls. commit compares that snapshot with the edited board and keeps only the changed slots,
 * plus every pasteboard cursor, as a Step. undo and redo swap a step's stored values with the
 * board's and move the step between done_ and undone_, so one Step serves both directions while
 * position_ follows the count of steps done.
 */
#include "core/history.h"

namespace vexilo::core {

void BoardHistory::begin(const IconSet& board) {
  // Only the outermost begin takes the snapshot; nested begins only deepen the count, so each
  // begin needs its own commit.
  if (depth_++ == 0) before_ = board;
}

bool BoardHistory::commit(const IconSet& board) {
  // False until the outermost commit, and when no snapshot was taken.
  if (depth_ == 0 || --depth_ > 0 || !before_) return false;
  Step step;
  bool changed = false;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const auto id = static_cast<SlotId>(i);
    if (before_->slot(id) == board.slot(id)) continue;
    // The old slot is moved out of the snapshot, which is reset after the loops.
    step.changed.emplace_back(id, std::move(before_->slot(id)));
    changed = true;
  }
  for (std::size_t k = 0; k < kPasteboards.size(); ++k) {
    step.cursors[k] = before_->cursor(kPasteboards[k]);
    changed = changed || step.cursors[k] != board.cursor(kPasteboards[k]);
  }
  before_.reset();
  if (!changed) return false;
  done_.push_back(std::move(step));
  if (done_.size() > kMaxSteps) done_.pop_front();
  // A new step discards everything undone, so nothing is left to redo.
  undone_.clear();
  if (saved_ > position_) saved_ = -1;  // the saved board was among the steps undone
  ++position_;
  return true;
}

void BoardHistory::exchange(IconSet& board, Step& step) {
  // Swapping makes exchange its own inverse: afterwards the step holds what the board had, ready
  // for the opposite direction.
  for (auto& [id, slot] : step.changed) std::swap(board.slot(id), slot);
  for (std::size_t k = 0; k < kPasteboards.size(); ++k) std::swap(board.cursor(kPasteboards[k]), step.cursors[k]);
}

bool BoardHistory::replay(IconSet& board, std::deque<Step>& from, std::deque<Step>& to) {
  if (from.empty()) return false;
  exchange(board, from.back());
  to.push_back(std::move(from.back()));
  from.pop_back();
  return true;
}

// The comma expression changes position_ only when a step was replayed, then yields true.
bool BoardHistory::undo(IconSet& board) { return replay(board, done_, undone_) && (--position_, true); }
bool BoardHistory::redo(IconSet& board) { return replay(board, undone_, done_) && (++position_, true); }

std::size_t BoardHistory::pictureBytes() const {
  std::size_t bytes = 0;
  for (const auto* steps : {&done_, &undone_})
    for (const Step& step : *steps)
      for (const auto& [id, slot] : step.changed) bytes += slot.picture ? slot.picture->data().size() : 0;
  return bytes;
}

}  // namespace vexilo::core
