/*
 * Computes the enabled state of menu items from the board and the tab shown, as lists of item
 * codes each paired with a flag. A tab's Edit items come from editMenuStatesOfTab, and
 * editMenuStates appends the Create All Sizes item. The File, pop-up, save-image and tab-change
 * lists are each built on their own from the same MenuInput. Saved pictures are those in
 * kBoardSlots and kLargeSlots.
 */
#include "core/menu_state.h"

#include <algorithm>

namespace vexilo::core {
namespace {

template <std::size_t N>
bool anyFilled(const IconSet& board, const std::array<SlotId, N>& slots) {
  // filled counts any recorded depth, including a pasted device-dependent picture that holds
  // nothing to read.
  return std::any_of(slots.begin(), slots.end(), [&](SlotId id) { return board.slot(id).filled(); });
}

bool anyBoardSlotFilled(const IconSet& board) { return anyFilled(board, kBoardSlots); }

// The Edit items whose states depend on the tab shown.
ItemStates editMenuStatesOfTab(const MenuInput& in) {
  // Each tab returns its own set of items; the Palettes tab falls through to a list with every
  // item off.
  switch (in.tab) {
    case MainTab::Board: {
      const bool filled = anyBoardSlotFilled(in.board);
      return {{"X", true}, {"C", true}, {"CMs", filled}, {"Eff", filled},
              {"V", in.clipboardHasBitmap}};
    }
    case MainTab::Pasteboard:
      // On the pasteboard tab only "Eff" can be on, and only when the pasteboard shown has a
      // recorded depth.
      return {{"CMs", false}, {"X", false}, {"V", false},
              {"Eff", in.board.slot(in.visiblePasteboard).filled()}};
    case MainTab::Large:
      return {{"X", true}, {"C", true}, {"CMs", false}, {"Eff", anyFilled(in.board, kLargeSlots)},
              {"V", in.clipboardHasBitmap}};
    case MainTab::Palettes: break;
  }
  return {{"CMs", false}, {"Eff", false}, {"X", false}, {"V", false}};
}

}  // namespace

bool holdsSavedPictures(const IconSet& board) {
  return anyBoardSlotFilled(board) || anyFilled(board, kLargeSlots);
}

// Wiping the board tab leaves the large slots, and wiping the large tab leaves the board slots;
// for the other tabs the answer is whether any saved picture is there at all.
bool wipeLeavesSavedPictures(const IconSet& board, MainTab tab) {
  switch (tab) {
    case MainTab::Board: return anyFilled(board, kLargeSlots);
    case MainTab::Large: return anyBoardSlotFilled(board);
    case MainTab::Pasteboard:
    case MainTab::Palettes: break;
  }
  return holdsSavedPictures(board);
}

ItemStates fileMenuStates(const MenuInput& in) { return {{"S", holdsSavedPictures(in.board)}}; }

ItemStates editMenuStates(const MenuInput& in) {
  ItemStates states = editMenuStatesOfTab(in);
  // Create All Sizes needs a square colour picture to reduce, wherever it lies, or the whole
  // picture of an import.
  const bool source = in.board.sourcePicture() ||
                      std::any_of(kSquareColourSlots.begin(), kSquareColourSlots.end(),
                                  [&](SlotId id) { return in.board.slot(id).holdsPicture(); });
  states.push_back({"CAS", source});
  return states;
}

ItemStates popupStates(const MenuInput& in, SlotId slot) {
  const Slot& s = in.board.slot(slot);
  // holds looks at the picture itself rather than the depth, so a slot with a depth but no picture
  // turns off the items that need one.
  const bool holds = s.picture.has_value();
  const bool onBoard = in.tab == MainTab::Board || in.tab == MainTab::Large;
  const bool paste = onBoard && in.clipboardHasBitmap;
  // Of the pairs that make masks, a colour image offers it when it holds a picture, a mask
  // image always.
  const SlotInfo& info = slotInfo(slot);
  // For example, an empty colour slot of a mask-making pair has "CM" off, while its mask slot has
  // it on even when empty.
  const bool createMask = (info.makesMask && info.kind == SlotKind::Colour && holds) ||
                          (info.makesMask && info.kind == SlotKind::Mask);
  return {{"X", onBoard},   {"PX", onBoard},   {"C", holds},    {"PC", holds},
          {"V", paste},     {"PV", paste},     {"IS", holds},   {"Rot", holds},
          {"CCol", holds},  {"Prof", holds},   {"CM", createMask},
          {"PreMult", s.depth == depthOrdinal(PixelFormat::Bits32)}};
}

ItemStates saveImageMenuStates(const MenuInput& in, SlotId popupSlot) {
  // "iFat" needs pictures in both ic32 and ic48, and is offered only from the pop-up of one of
  // them.
  const bool fromPair = popupSlot == SlotId::ic32 || popupSlot == SlotId::ic48;
  const bool large = isLargeSlot(popupSlot);
  return {{"iFat", fromPair && in.board.slot(SlotId::ic32).picture.has_value() &&
                       in.board.slot(SlotId::ic48).picture.has_value()},
          {"Ress", !large},
          {"Ico", !large || popupSlot == SlotId::ic256}};
}

ItemStates tabChangeStates(MainTab shown) {
  return {{"S", shown == MainTab::Board}, {"Eff", shown != MainTab::Palettes}};
}

}  // namespace vexilo::core
