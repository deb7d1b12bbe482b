// Which tab shows what a file read added to the board, so that it can be brought to the front.
#pragma once

#include <optional>

#include "core/icon_set.h"
#include "core/menu_state.h"

namespace vexilo::ui {

struct ShownChange {
  core::MainTab tab;
  int page = 0;  // the pasteboard or large size of that tab that changed first
};

// The board's slots first, then the large sizes, then the pasteboards, then a new source picture
// alone (on the board, for Create All Sizes); none when nothing changed.
std::optional<ShownChange> tabShowingChanges(const core::IconSet& before, const core::IconSet& after);

}  // namespace vexilo::ui
