// The picture every writer takes for a colour slot: where the picture has no alpha of its own,
// its transparency is the mask beside it on the board.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bitmap.h"
#include "core/icon_set.h"

namespace vexilo::core {

// Whether a picture carries transparency of its own: 32 bits with an alpha that is neither
// wholly opaque nor all 0 (a picture never given alpha, shown opaque).
bool hasOwnAlpha(const Bitmap& picture);

// Whether a mask slot shows opaque as black: it was given a 1-bit mask (its recorded depth) or
// holds a two-colour picture. Grey masks (8 bits, or widened from them) show opaque as white.
bool maskBlackIsOpaque(const Slot& mask);

// The mask slot that gives a colour slot its transparency: its partner when that holds a
// picture, and for ic32 the black-and-white pair's imNB (the ICN# mask) when im32 holds none.
// Nothing for other slots or when no such mask is there.
std::optional<SlotId> maskSourceOf(const IconSet& board, SlotId colour);

// controlPicture32 of a slot with the alpha it is known by: its own when it has one; else that
// of its mask source (a 1-bit mask 0 or 255, white transparent; a grey mask its levels), unless
// that would make every pixel transparent; else opaque. The colour bytes stay as stored. With
// `maskAs32`, the mask is read as the 32-bit picture it becomes once a writer widened it: black
// opaque only when recorded as a 1-bit mask.
Bitmap pictureWithMaskAlpha(const IconSet& board, SlotId colour, bool maskAs32 = false);

}  // namespace vexilo::core
