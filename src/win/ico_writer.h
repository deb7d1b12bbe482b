// Windows icon files (.ico) written from the board: always 32-bit entries whose AND masks agree
// with their alpha, a colour picture without alpha of its own taking its mask's.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "core/icon_set.h"

namespace vexilo::win {

// An icon file of these 32-bit square pictures, at most 256 pixels a side, in this order: 256 as
// a PNG entry, the others as bitmaps whose AND mask bit is set where alpha is 0 (clear
// throughout for a picture whose alpha is all 0, which is shown opaque). Under
// core::PngEffort::Smallest, pictures of 48 pixels and more are PNG entries where that is shorter.
core::ByteBuffer writeIcoPictures(std::span<const core::Bitmap> pictures);

// A one-entry icon file of a slot, its size that of the slot's image control (the 16x12 slots
// give 16x16 entries, the picture in the top rows; 128 is written as the width byte 0x80, and
// ic256 as a PNG entry whose size bytes are 0), read as 32 bits; a slot without a picture is
// written white and opaque. The alpha is that of core::pictureWithMaskAlpha. Pasteboard and
// palette images, ic512 and ic1024 have no icon size: nothing.
std::optional<core::ByteBuffer> writeIcoImage(const core::IconSet& board, core::SlotId slot);

// The filled colour slots ic16, ic32, ic48, ic128 and ic256, in this order, as one file: a
// single one as writeIcoImage writes it, none as a 6-byte file of no entries.
core::ByteBuffer writeIcoFamily(const core::IconSet& board);
// What saving them leaves on the board: the pictures of those slots of an icon size converted to
// 32 bits in place, their recorded depths unchanged.
void widenIcoSlots(core::IconSet& board, std::span<const core::SlotId> slots);
// The slots writeIcoFamily writes, in its order.
std::vector<core::SlotId> icoFamilySlots(const core::IconSet& board);

// The cursor file of an icon file's entries: resource type 2, and in each directory entry the
// hotspot where an icon has its planes and bit count: the entry's own of `hotspots` (in entry
// order), the top-left corner for an entry without one.
core::ByteBuffer cursorFromIco(core::ByteBuffer ico, std::span<const std::optional<core::Hotspot>> hotspots);

// Whether a slot's picture can be an icon entry: pasteboard and palette images would make an
// entry whose directory and header disagree, ic512 and ic1024 are too large.
bool hasIcoSize(core::SlotId slot);
// The number of entries of an icon file written here.
std::size_t icoEntryCount(core::Bytes ico);

}  // namespace vexilo::win
