// One picture of a pasteboard: the cell under a point of its sheet.
#pragma once

#include <optional>

#include "core/icon_set.h"

namespace vexilo::ui {

// The picture in the pasteboard's cell at (x, y) of its sheet, at the cell's size (16, 32, 48 or
// 128 pixels, the grid's lines left out); none between cells or on a cell not filled yet.
std::optional<core::Bitmap> pasteboardPicture(const core::IconSet& board, core::SlotId pasteboard, int x, int y);

}  // namespace vexilo::ui
