/*
 * Finds the cell of a pasteboard's sheet under a point and copies its pixels into a new bitmap of
 * the cell's size. The cell step comes from the width class whose pasteboard matches, and the
 * board's cursor for that pasteboard says how many cells are filled.
 */
#include "ui/pasteboard_pick.h"

namespace vexilo::ui {

std::optional<core::Bitmap> pasteboardPicture(const core::IconSet& board, core::SlotId pasteboard, int x, int y) {
  const core::Slot& sheet = board.slot(pasteboard);
  const core::WidthClass* cls = nullptr;
  for (const core::WidthClass& c : core::kWidthClasses)
    if (c.pasteboard == pasteboard) cls = &c;
  if (!cls || !sheet.picture || x < 2 || y < 2) return std::nullopt;
  // Cells are placed from (2, 2) a step apart, left to right, as many to a row as fit.
  const int step = cls->cellStep, side = step - 2, width = sheet.picture->width();
  // perRow counts the cells whose whole side fits the sheet's width; with step 18, side 16 and
  // width 92 it is (92 - 2 - 16) / 18 + 1 = 5, the last cell covering x 74 to 89.
  const int column = (x - 2) / step, row = (y - 2) / step, perRow = (width - 2 - side) / step + 1;
  const int left = 2 + column * step, top = 2 + row * step;
  // Points on the grid lines between cells fall past left + side or top + side and give no
  // picture.
  if (column >= perRow || x >= left + side || y >= top + side || top + side > sheet.picture->height()) return std::nullopt;
  // Cells fill row by row, so a cell counts as filled only when its index is below the cursor's
  // count.
  if (row * perRow + column >= board.cursor(pasteboard).count) return std::nullopt;
  core::Bitmap picture(side, side, sheet.picture->format(), sheet.picture->palette());
  // Drawing at (-left, -top) puts the cell's corner at the new bitmap's origin.
  picture.draw(*sheet.picture, -left, -top);
  return picture;
}

}  // namespace vexilo::ui
