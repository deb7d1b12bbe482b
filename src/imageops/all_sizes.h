// Create All Sizes: the icon sizes a family lacks, reduced from its largest picture.
#pragma once

#include <array>
#include <optional>

#include "core/bitmap.h"
#include "core/icon_set.h"
#include "imageops/app_icon_shape.h"

namespace vexilo::imageops {

using core::kSquareColourSlots;

// core::pictureWithMaskAlpha of a slot holding a picture (its own alpha, else its mask's, ic32
// falling back on imNB); an empty picture for a slot without one.
core::Bitmap pictureWithAlpha(const core::IconSet& board, core::SlotId colour);

// The picture Create All Sizes reduces: `selected` when it is a square colour slot holding a
// picture, else the largest square colour slot holding one; none when there is none.
std::optional<core::SlotId> allSizesSource(const core::IconSet& board, std::optional<core::SlotId> selected);

// The picture Create All Sizes reduces, 32-bit with the alpha it is shown with: the board's
// source picture (the whole picture of an import) when its longer side is larger than the
// picture of allSizesSource, else that slot's picture; empty when there is neither.
core::Bitmap allSizesPicture(const core::IconSet& board, std::optional<core::SlotId> selected);

// Edit > Create All Sizes. Every empty square colour slot no larger than the source receives the
// source reduced to its size (Lanczos-3 over premultiplied alpha), 32-bit at recorded depth 7; a
// source that is not square is fitted in with its aspect kept, centred, transparent around;
// an empty ic12 the top twelve rows of ic16 as it then stands. The empty mask slot of each new
// picture takes the picture's alpha as an 8-bit grey mask (0 transparent, 255 opaque), as the
// readers give a 32-bit picture's mask. Empty icNB and imNB take ic32 as it then stands: icNB
// its colours over white in black and white (the nearest colours of the 1-bit palette), imNB
// black where its alpha is at least 128. Nothing is ever enlarged and no slot holding a picture
// changes. With `shape`, each new square picture is the source made an app icon of its size
// (placeInAppIconShape) instead, and the mini icon and the black-and-white pair follow it.
// Returns whether any slot changed.
bool createAllSizes(core::IconSet& board, std::optional<core::SlotId> selected,
                    std::optional<AppIconShaping> shape = std::nullopt);

// The end of Create All Sizes: an empty ic12 from ic16, empty icNB and imNB from ic32, as above.
bool createSmallIcons(core::IconSet& board);

}  // namespace vexilo::imageops
