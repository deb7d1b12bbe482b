// Encoding the board for a Macintosh: MacBinary files carrying the icns in the data fork, the
// resource fork or both, one image as an icns resource, and a Finder custom icon.
// Every MacBinary file describes an invisible file named "Icon\r" of type ICNS, creator MACS.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"
#include "core/icon_set.h"

namespace vexilo::mac {

// A MacBinary file: the 128-byte header ("Icon\r", ICNS/MACS, Finder flags 0x4000, the fork
// lengths, creation and modification dates both `date`), then each fork padded with zeros to a
// multiple of 128.
core::ByteBuffer macBinaryFile(core::Bytes dataFork, core::Bytes resourceFork, std::uint32_t date);

// The ICN# element (header and 256 bytes: the 1-bit image twice) of the 32x32 mask: im32 when it
// holds a picture, else a mask derived from ic32. Nothing when neither holds one (message
// kNoCustomIconPicture says so).
std::optional<core::ByteBuffer> buildIcnElement(const core::IconSet& board);
// The icl8 element (header and 1,024 indices) of ic32; nothing when ic32 is empty.
std::optional<core::ByteBuffer> buildIcl8Element(const core::IconSet& board);
// The custom icon's icns: ICN#, icl8, il32 + l8mk, ih32 + h8mk; a mask derived for the ICN# is
// the il32's mask too.
std::optional<core::ByteBuffer> customIconIcns(const core::IconSet& board);
// What saving a custom icon leaves on the board: a mask derived for its ICN# drawn into im32 (a
// 1-bit mask), the pictures of its 32-bit elements widened (prepareElement32).
void prepareCustomIcon(core::IconSet& board);

// The family's icns in a MacBinary file's resource fork, and with `withDataFork` in its data
// fork too; nothing when the icns would hold no element.
std::optional<core::ByteBuffer> familyMacBinary(const core::IconSet& board, bool withDataFork, std::uint32_t date);
// One image as an icns resource; nothing for a slot of no icns size.
std::optional<core::ByteBuffer> slotMacBinary(const core::IconSet& board, core::SlotId slot, std::uint32_t date);
// A volume or folder custom icon: the custom icon's icns in both forks, its ICN# and icl8 as
// resources of their own; nothing without an ICN# source.
std::optional<core::ByteBuffer> customIconMacBinary(const core::IconSet& board, std::uint32_t date);

}  // namespace vexilo::mac
