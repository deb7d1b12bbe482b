// The icon groups of a Windows executable or library: each group (resource type 14) is a
// directory of the icon images (type 3) that make one icon, the sizes of one picture. The first
// group in resource order (named ones before numbered, as the directory keeps them) is the one
// Windows shows for the file.
//
// A group's data: reserved (2 bytes), type 1 (2), count (2), then count entries of 14 bytes:
// width, height (0 meaning 256), colour count, reserved, planes (2), bit count (2), bytes of
// the image (4) and the icon image's resource number (2), all little-endian.
//
// Cursor groups (type 12) are laid out alike with type 2, and entries of width (2), height (2,
// twice the picture's, the AND mask counted), planes (2), bit count (2, often 1 whatever the
// image holds), bytes (4) and the cursor image's number (2). A cursor image (type 1) is its
// hotspot, x and y (2 + 2), then an icon image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::win {

inline constexpr std::uint32_t kResourceCursor = 1;
inline constexpr std::uint32_t kResourceCursorGroup = 12;
inline constexpr std::uint32_t kResourceIconGroup = 14;

struct IconGroupEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint16_t iconId = 0;
  std::optional<std::array<int, 2>> hotspot;  // a cursor's, x and y, when its image is there
};

struct IconGroup {
  std::optional<std::uint32_t> id;  // a numbered group, or
  std::string name;                 // a named one
  std::vector<IconGroupEntry> entries;
  bool cursor = false;  // a cursor group
};

// The icon groups in resource order (the first language of each), then the cursor groups alike;
// empty for a file that is no PE image or holds none. Entries beyond a group's data are left
// out. A cursor's depth is its image's.
std::vector<IconGroup> listIconGroups(core::Bytes file);

// The group's name, or its number.
std::string groupName(const IconGroup& group);
// The name, "cursor:" before it for a cursor group.
std::string groupLabel(const IconGroup& group);
// "16x16x32 32x32x8 ...": the sizes and depths of a group's images in its order, each cursor's
// hotspot after it ("32x32x1@5,6").
std::string groupSizes(const IconGroup& group);

// The group whose label is `wanted`: of the icon groups, the one whose number, else whose name
// (letter case aside), it is; "cursor:" and either picks a cursor group (else an icon group of
// that whole name). None when there is no such.
std::optional<std::size_t> findIconGroup(const std::vector<IconGroup>& groups, std::string_view wanted);

// The pictures of the icon (or cursor) images one group names, as decodeIco reads them, in the
// group's order; bitmaps and the other groups' images are left out.
core::DecodedFamily decodeIconGroup(core::Bytes file, const IconGroup& group);

}  // namespace vexilo::win
