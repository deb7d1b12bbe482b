/*
 * Works out the enabled states of menu items from a MenuInput: the board, the tab shown and
 * whether the clipboard holds a bitmap. Each public function returns item and state pairs for one
 * refresh moment. The Edit menu joins the tab-dependent list from editMenuStatesOfTab with Create
 * All Sizes. holdsSavedPictures and wipeLeavesSavedPictures look at the board slots, the large
 * slots and the dark family.
 */
#include "flows/menu_state.h"

#include <algorithm>

namespace vexilo::core {
namespace {

using C = Command;

template <std::size_t N>
bool anyFilled(const IconSet& board, const std::array<SlotId, N>& slots) {
  return std::any_of(slots.begin(), slots.end(), [&](SlotId id) { return board.slot(id).filled(); });
}

bool anyBoardSlotFilled(const IconSet& board) { return anyFilled(board, kBoardSlots); }

// The Edit items whose states depend on the tab shown.
ItemStates editMenuStatesOfTab(const MenuInput& in) {
  switch (in.tab) {
    case MainTab::Board: {
      const bool filled = anyBoardSlotFilled(in.board);
      return {{C::Cut, true}, {C::Copy, true}, {C::CreateAllMasks, filled}, {C::WipeOut, filled},
              {C::Paste, in.clipboardHasBitmap}};
    }
    case MainTab::Pasteboard:
      // Copy is not in this list, so it keeps its state, and Wipe Out follows only the pasteboard
      // tab in view.
      return {{C::CreateAllMasks, false}, {C::Cut, false}, {C::Paste, false},
              {C::WipeOut, in.board.slot(in.visiblePasteboard).filled()}};
    case MainTab::Large:
      return {{C::Cut, true}, {C::Copy, true}, {C::CreateAllMasks, false},
              {C::WipeOut, anyFilled(in.board, kLargeSlots)}, {C::Paste, in.clipboardHasBitmap}};
    case MainTab::Dark:
      return {{C::Cut, false}, {C::Copy, false}, {C::CreateAllMasks, false}, {C::Paste, false},
              {C::WipeOut, in.board.dark() != nullptr}};
    // Palettes falls through to the list below, which disables the four items it names.
    case MainTab::Palettes: break;
  }
  return {{C::CreateAllMasks, false}, {C::WipeOut, false}, {C::Cut, false}, {C::Paste, false}};
}

}  // namespace

bool holdsSavedPictures(const IconSet& board) {
  // Recurses into the dark family, so a picture there counts as much as one on the board.
  return anyBoardSlotFilled(board) || anyFilled(board, kLargeSlots) || (board.dark() && holdsSavedPictures(*board.dark()));
}

bool wipeLeavesSavedPictures(const IconSet& board, MainTab tab) {
  const bool dark = board.dark() && holdsSavedPictures(*board.dark());
  switch (tab) {
    case MainTab::Board: return anyFilled(board, kLargeSlots) || dark;
    case MainTab::Large: return anyBoardSlotFilled(board) || dark;
    case MainTab::Dark: return anyBoardSlotFilled(board) || anyFilled(board, kLargeSlots);
    case MainTab::Pasteboard:
    case MainTab::Palettes: break;
  }
  // Wiping on the Pasteboard or Palettes tab touches no saved picture, so the answer is whether
  // any exist; on Board with only a large slot filled the answer is true.
  return holdsSavedPictures(board);
}

ItemStates fileMenuStates(const MenuInput& in) { return {{C::SaveMenu, holdsSavedPictures(in.board)}}; }

ItemStates editMenuStates(const MenuInput& in) {
  ItemStates states = editMenuStatesOfTab(in);
  // Create All Sizes needs a square colour picture to reduce, wherever it lies, or the whole
  // picture of an import.
  const bool source = in.board.sourcePicture() ||
                      std::any_of(kSquareColourSlots.begin(), kSquareColourSlots.end(),
                                  [&](SlotId id) { return in.board.slot(id).holdsPicture(); });
  // Added after the tab list, so it is set on every tab.
  states.push_back({C::CreateAllSizes, source});
  return states;
}

ItemStates popupStates(const MenuInput& in, SlotId slot) {
  const Slot& s = in.board.slot(slot);
  const bool holds = s.picture.has_value();
  const bool onBoard = in.tab == MainTab::Board || in.tab == MainTab::Large;
  // Paste needs both the Board or Large tab and a bitmap on the clipboard.
  const bool paste = onBoard && in.clipboardHasBitmap;
  // Of the pairs that make masks, a colour image offers it when it holds a picture, a mask
  // image always.
  const SlotInfo& info = slotInfo(slot);
  const bool createMask = (info.makesMask && info.kind == SlotKind::Colour && holds) ||
                          (info.makesMask && info.kind == SlotKind::Mask);
  // Cut needs the Board or Large tab, most other items need a picture in the slot, and
  // premultiplication needs a slot depth equal to the 32-bit ordinal.
  return {{C::Cut, onBoard},           {C::PopupCut, onBoard},       {C::Copy, holds},
          {C::PopupCopy, holds},        {C::Paste, paste},            {C::PopupPaste, paste},
          {C::SaveImageMenu, holds},    {C::RotationMenu, holds},     {C::CountColours, holds},
          {C::ColourDepthMenu, holds},  {C::CreateMask, createMask},
          {C::PremultiplicationMenu, s.depth == depthOrdinal(PixelFormat::Bits32)}};
}

ItemStates saveImageMenuStates(const MenuInput& in, SlotId popupSlot) {
  const bool fromPair = popupSlot == SlotId::ic32 || popupSlot == SlotId::ic48;
  const bool large = isLargeSlot(popupSlot);
  return {{C::SaveCustomIcon, fromPair && in.board.slot(SlotId::ic32).picture.has_value() &&
                                   in.board.slot(SlotId::ic48).picture.has_value()},
          {C::SaveSlotAsResource, !large},
          {C::SaveSlotAsIco, !large || popupSlot == SlotId::ic256}};
}

ItemStates toolsMenuStates(bool fileOpened) { return {{C::CheckFile, fileOpened}}; }

ItemStates tabChangeStates(MainTab shown) {
  // Unlike fileMenuStates, Save here depends only on the tab, not on the pictures.
  return {{C::SaveMenu, shown == MainTab::Board}, {C::WipeOut, shown != MainTab::Palettes}};
}

}  // namespace vexilo::core
