// The icns icon family file: "icns", a big-endian total length, then element records (type,
// big-endian length counting its 8 header bytes, data) back to back to the end.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/bytes.h"
#include "core/icon_set.h"
#include "flows/decoded_family.h"

namespace vexilo::mac {

// The elements of an icns family held by `range`, read one after another: the pictures of each
// known element for the slots of its type, message kUnknownResource once for each element of an unknown
// type. The icns header counts as an empty element; the header's length field is not used.
// Nested families are read one level down: the dark appearance's element (0xFDD92FA8) gives
// pictures of the dark appearance, the template element (sbtp) templates and its bytes.
// Used for icns files, icns data forks and icns resources.
core::DecodedFamily decodeIcns(core::Bytes range);

// One element record of an icns family as it lies in the file: its four-byte type and its data.
struct IcnsRecord {
  core::Bytes code;
  core::Bytes data;
};
// The records of a family at its top level, in file order, an "icns" header left out (nested
// families are not opened). `whole` is false when a record's length is below 8 or runs past the
// end, where the listing stops.
struct IcnsRecords {
  std::vector<IcnsRecord> records;
  bool whole = true;
};
IcnsRecords listIcnsRecords(core::Bytes range);

// The board's family: a table of contents ("TOC ") first, then is32+s8mk, il32+l8mk, ih32+h8mk,
// it32+t8mk for the filled colour slots ic16, ic32, ic48, ic128 (masks from im16, im32, im48; for
// 128 the alpha of ic128; a picture without alpha of its own takes its mask's, ic32 imNB's when
// im32 is empty), ic08, ic09, ic10 from the filled large slots, and the double-density PNG
// elements the board can give: ic11 from ic32, ic12 (64 pixels) reduced from the smallest
// larger square picture, ic13 from ic256, ic14 from ic512; then the kept template element (sbtp)
// as it was read, and the dark family as element 0xFDD92FA8 holding its own icns family (itself
// with a table of contents). An empty board: the header alone.
core::ByteBuffer writeIcnsFamily(const core::IconSet& board);

// A one-element icns of a slot (no mask slot: the mask plane is opaque, or the alpha of 128,
// except that a colour picture without alpha of its own takes its mask's), its size the slot's
// width; nothing when that width is not 16, 32, 48 or 128.
std::optional<core::ByteBuffer> writeSlotIcns(const core::IconSet& board, core::SlotId slot);
// What saving the family or a slot leaves on the board: the pictures of their 32-bit elements
// widened (prepareElement32).
void prepareIcnsFamily(core::IconSet& board);
void prepareSlotIcns(core::IconSet& board, core::SlotId slot);
// Whether a slot has an icns element of its own (pasteboard and palette images have none).
bool hasIcnsSize(core::SlotId slot);

}  // namespace vexilo::mac
