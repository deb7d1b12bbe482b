/*
 * Moves pictures between board slots and any Clipboard, and empties a tab's slots or the whole
 * board, keeping the palettes.
 */
#include "flows/edit_commands.h"

#include <utility>

namespace vexilo::core {

bool cutSlot(IconSet& board, Clipboard& clipboard, SlotId id) {
  const Slot& slot = board.slot(id);
  if (!slot.picture) return false;
  clipboard.setBitmap(*slot.picture);
  board.wipeSlot(id);
  return true;
}

bool copySlot(IconSet& board, Clipboard& clipboard, SlotId id) {
  auto& picture = board.slot(id).picture;
  if (!picture) return false;
  // The stored picture is converted, not a copy, so the slot holds 32 bits afterwards.
  picture->convertTo(PixelFormat::Bits32);
  clipboard.setBitmap(*picture);
  return true;
}

bool pasteSlot(IconSet& board, const Clipboard& clipboard, SlotId id) {
  const auto pasted = clipboard.read();
  if (!pasted) return false;
  board.drawIntoSlot(id, pasted->bitmap);
  // Set after drawing so that the clipboard's depth, -1 for a format with no name, is what the
  // slot records.
  board.slot(id).depth = pasted->depth;
  return true;
}

void wipeOut(IconSet& board, MainTab tab) {
  // From the smallest pair up.
  static constexpr SlotId kOrder[] = {SlotId::ic12, SlotId::im12, SlotId::ic16,  SlotId::im16,
                                      SlotId::ic32, SlotId::im32, SlotId::icNB,  SlotId::imNB,
                                      SlotId::ic48, SlotId::im48, SlotId::ic128, SlotId::im128};
  switch (tab) {
    case MainTab::Board:
      for (SlotId id : kOrder) board.wipeSlot(id);
      break;
    case MainTab::Pasteboard: board.resetPasteboard(); break;
    case MainTab::Large:
      for (SlotId id : kLargeSlots) board.wipeSlot(id);
      break;
    case MainTab::Dark: board.dropDark(); break;
    case MainTab::Palettes: break;
  }
}

void wipeEverything(IconSet& board) {
  IconSet fresh;
  // A default-built board keeps only the selection, and the palettes' slots and drawn flags copied
  // from the old one.
  fresh.select(board.selected());
  for (SlotId id : kPalettes) {
    fresh.slot(id) = board.slot(id);
    if (board.paletteDrawn(id)) fresh.setPaletteDrawn(id);
  }
  board = std::move(fresh);
}

}  // namespace vexilo::core
