/*
 * Compares the board before and after a file read, slot by slot in a fixed order, and returns the
 * first tab that shows a difference. For the large sizes and pasteboards it also gives the page
 * index of the first changed slot.
 */
#include "ui/import_tab.h"

namespace vexilo::ui {

std::optional<ShownChange> tabShowingChanges(const core::IconSet& before, const core::IconSet& after) {
  const auto changed = [&](core::SlotId id) { return !(before.slot(id) == after.slot(id)); };
  for (core::SlotId id : core::kBoardSlots)
    if (changed(id)) return ShownChange{core::MainTab::Board};
  for (int k = 0; k < int(core::kLargeSlots.size()); ++k)
    if (changed(core::kLargeSlots[std::size_t(k)])) return ShownChange{core::MainTab::Large, k};
  for (int k = 0; k < int(core::kPasteboards.size()); ++k)
    if (changed(core::kPasteboards[std::size_t(k)])) return ShownChange{core::MainTab::Pasteboard, k};
  if (!before.sameDark(after)) return ShownChange{core::MainTab::Dark};
  // A picture that fits no slot waits for Create All Sizes, on the board.
  if (before.sourcePicture() != after.sourcePicture()) return ShownChange{core::MainTab::Board, 0, true};
  return std::nullopt;
}

}  // namespace vexilo::ui
