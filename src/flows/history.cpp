/*
 * Records board changes for Undo and Redo: begin() snapshots the board, and commit() compares that
 * snapshot with the board and stores only the differing slots, cursors and extras as a Step on
 * done_. Undo and redo swap a step's contents with the board and move the step between done_ and
 * undone_, so one step serves both directions. keep() packs large pictures inside steps, and
 * restore() unpacks them. position_ counts net steps and saved_ holds its value at the last save,
 * which isModified compares.
 */
#include "flows/history.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

#include "codecs/fast_deflate.h"

namespace vexilo::core {

namespace {

// Pictures below this many bytes (a 128-pixel picture is 64 KB) are kept as they are.
constexpr std::size_t kPackedBytes = 64 * 1024;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Each byte less the same byte of the pixel before (PNG's Sub filter over the whole buffer):
// smooth pictures turn into runs that deflate well.
std::size_t pixelBytes(PixelFormat f) { return std::max(1, bitsPerPixel(f) / 8); }

}  // namespace

BoardHistory::KeptSlot BoardHistory::keep(SlotId id, Slot slot) {
  KeptSlot kept{id, std::move(slot), std::nullopt};
  std::optional<Bitmap>& picture = kept.slot.picture;
  if (!picture || picture->data().size() < kPackedBytes) return kept;
  ByteBuffer pixels = picture->data();
  const std::size_t bpp = pixelBytes(picture->format());
  // Runs from the end down so each byte subtracts a neighbour not yet changed, and the first pixel
  // stays whole; with 4-byte pixels, bytes 10 and 12 at offsets 0 and 4 become 10 and 2.
  for (std::size_t i = pixels.size(); i-- > bpp;) pixels[i] = static_cast<std::uint8_t>(pixels[i] - pixels[i - bpp]);
  ByteBuffer deflated(deflateBound(pixels.size()));
  deflated.resize(deflateFast(pixels, DeflateFormat::Raw, deflated.data(), deflated.size()));
  // A failed deflate gives size 0; that or no saving leaves the picture unpacked.
  if (deflated.empty() || deflated.size() >= pixels.size()) return kept;  // kept as it is
  deflated.shrink_to_fit();
  kept.packed = KeptSlot::Packed{picture->width(), picture->height(), picture->format(), picture->palette(),
                                 pixels.size(), std::move(deflated)};
  // The slot's picture is dropped only once the packed data holds it.
  picture.reset();
  return kept;
}

Slot BoardHistory::restore(KeptSlot& kept) {
  Slot slot = std::move(kept.slot);
  if (const auto& p = kept.packed) {
    Bitmap picture(p->width, p->height, p->format, p->palette);
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    std::size_t size = 0;
    // Inflating what was deflated here fails only without memory: the picture comes back blank.
    ByteBuffer& pixels = picture.data();
    if (decompressor && pixels.size() == p->size)
      libdeflate_deflate_decompress(decompressor.get(), p->deflated.data(), p->deflated.size(), pixels.data(), p->size, &size);
    const std::size_t bpp = pixelBytes(p->format);
    // Runs forward so each byte adds its already restored neighbour, reversing the filter of
    // keep().
    for (std::size_t i = bpp; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(pixels[i] + pixels[i - bpp]);
    slot.picture = std::move(picture);
  }
  return slot;
}

void BoardHistory::begin(const IconSet& board) {
  // Only the outermost begin() takes the snapshot; nested calls just count.
  if (depth_++ == 0) before_ = board;
}

bool BoardHistory::commit(const IconSet& board) {
  if (depth_ == 0 || --depth_ > 0 || !before_) return false;
  Step step;
  bool changed = false;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const auto id = static_cast<SlotId>(i);
    if (before_->slot(id) == board.slot(id)) continue;
    // Moves the old slot out of the snapshot, which is discarded below.
    step.changed.push_back(keep(id, std::move(before_->slot(id))));
    changed = true;
  }
  for (std::size_t k = 0; k < kPasteboards.size(); ++k) {
    step.cursors[k] = before_->cursor(kPasteboards[k]);
    changed = changed || step.cursors[k] != board.cursor(kPasteboards[k]);
  }
  if (!before_->sameDark(board) || before_->keptTemplate() != board.keptTemplate()) {
    step.extras = changed = true;
    step.dark = before_->darkShared();
    step.keptTemplate = before_->keptTemplate();
  }
  before_.reset();
  if (!changed) return false;
  done_.push_back(std::move(step));
  if (done_.size() > kMaxSteps) done_.pop_front();
  undone_.clear();
  // Example: saved at 3, undone to 1, then a new step: saved_ becomes -1, so no later position
  // matches it.
  if (saved_ > position_) saved_ = -1;  // the saved board was among the steps undone
  ++position_;
  return true;
}

void BoardHistory::exchange(IconSet& board, Step& step) {
  for (KeptSlot& kept : step.changed) {
    Slot back = restore(kept);
    // The board takes the kept slot and the step keeps what it replaced, so the next replay goes
    // back the other way.
    kept = keep(kept.id, std::exchange(board.slot(kept.id), std::move(back)));
  }
  for (std::size_t k = 0; k < kPasteboards.size(); ++k) std::swap(board.cursor(kPasteboards[k]), step.cursors[k]);
  if (!step.extras) return;
  std::shared_ptr<IconSet> dark = board.darkShared();
  board.setDarkShared(std::exchange(step.dark, std::move(dark)));
  std::shared_ptr<const ByteBuffer> kept = board.keptTemplate();
  board.setKeptTemplate(std::exchange(step.keptTemplate, std::move(kept)));
}

bool BoardHistory::replay(IconSet& board, std::deque<Step>& from, std::deque<Step>& to) {
  if (from.empty()) return false;
  exchange(board, from.back());
  to.push_back(std::move(from.back()));
  from.pop_back();
  return true;
}

// The comma expression adjusts position_ only when a step was replayed.
bool BoardHistory::undo(IconSet& board) { return replay(board, done_, undone_) && (--position_, true); }
bool BoardHistory::redo(IconSet& board) { return replay(board, undone_, done_) && (++position_, true); }

std::size_t BoardHistory::pictureBytes() const {
  std::size_t bytes = 0;
  for (const auto* steps : {&done_, &undone_})
    for (const Step& step : *steps)
      for (const KeptSlot& kept : step.changed)
        bytes += kept.packed ? kept.packed->deflated.size() : kept.slot.picture ? kept.slot.picture->data().size() : 0;
  return bytes;
}

}  // namespace vexilo::core
