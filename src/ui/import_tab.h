// Which tab shows what a file read added to the board, so that it can be brought to the front.
#pragma once

#include <optional>

#include "core/icon_set.h"
#include "flows/menu_state.h"

namespace vexilo::ui {

struct ShownChange {
  core::MainTab tab;
  int page = 0;  // the pasteboard or large size of that tab that changed first
  bool sourceAlone = false;  // only the source picture changed: it fills no slot
};

// The board's slots first, then the large sizes, then the pasteboards, then the dark family,
// then a new source picture
// alone (the board, where Create All Sizes puts it; the picture itself wants showing apart);
// none when nothing changed.
std::optional<ShownChange> tabShowingChanges(const core::IconSet& before, const core::IconSet& after);

}  // namespace vexilo::ui
