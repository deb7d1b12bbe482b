// The Windows icon file (.ico), read into a decoded family.
//
// A 6-byte header (reserved, resource type, entry count), then 16-byte directory entries:
// width byte, height byte, colour count, reserved, planes, bit count, bytes in resource and
// image offset. Each entry's data is a bitmap information header, a colour table, the XOR
// bitmap and the AND mask (1 bit a pixel, 1 = transparent), both with bottom-up rows padded to
// a multiple of 4 bytes; the header's height counts both bitmaps.
#pragma once


#include <vector>

#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::win {

// Every entry of an icon file in memory, in directory order. The entry's width class (see
// core::kWidthClasses) gives the slot pair: the colour bitmap is offered to the colour slot,
// then its AND mask, as a 1-bit picture (black opaque, white transparent), to the mask slot,
// both under the depth rule. Entries of widths outside the classes (256 among them),
// PNG-compressed entries, entries whose data lie beyond the file or exceed what a 128x128
// 32-bit entry holds, entries whose header describes another width, and entries that do not
// decode are skipped; a negative entry count reads nothing, and a directory cut short ends the
// reading. The bit count is the header's own (the directory's often says 0 for indexed
// entries); the directory's height places the AND mask after the XOR bitmap. A cursor file's
// entries bring their hotspots to the colour slot.
core::DecodedFamily decodeIco(core::Bytes file);

// One directory entry of an icon or cursor file as it stands: the sizes it gives (the byte 0
// read as 256), its colour count, planes and bit count (a cursor's hotspot x and y), and its
// data, empty when they lie outside the file.
struct IcoDirectoryEntry {
  int width = 0;
  int height = 0;
  int colours = 0;
  int planes = 0;
  int bitCount = 0;
  core::Bytes data;
};
// The directory of an icon file, at most the entries the file holds; `cursor` for type 2.
struct IcoDirectory {
  bool cursor = false;
  std::vector<IcoDirectoryEntry> entries;
};
IcoDirectory listIcoEntries(core::Bytes file);

// Whether the file begins as an icon file does: reserved 0, then type 1 (icons) or 2 (cursors).
bool hasIcoHeader(core::Bytes file);

}  // namespace vexilo::win
