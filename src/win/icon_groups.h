// The icon groups of a Windows executable or library: each group (resource type 14) is a
// directory of the icon images (type 3) that make one icon, the sizes of one picture. The first
// group in resource order (named ones before numbered, as the directory keeps them) is the one
// Windows shows for the file.
//
// A group's data: reserved (2 bytes), type 1 (2), count (2), then count entries of 14 bytes:
// width, height (0 meaning 256), colour count, reserved, planes (2), bit count (2), bytes of
// the image (4) and the icon image's resource number (2), all little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::win {

inline constexpr std::uint32_t kResourceIconGroup = 14;

struct IconGroupEntry {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::uint16_t iconId = 0;
};

struct IconGroup {
  std::optional<std::uint32_t> id;  // a numbered group, or
  std::string name;                 // a named one
  std::vector<IconGroupEntry> entries;
};

// The groups in resource order (the first language of each); empty for a file that is no PE
// image or holds none. Entries beyond a group's data are left out.
std::vector<IconGroup> listIconGroups(core::Bytes file);

// The group's name, or its number.
std::string groupLabel(const IconGroup& group);
// "16x16x32 32x32x8 ...": the sizes and depths of a group's images in its order.
std::string groupSizes(const IconGroup& group);

// The group whose number, else whose name (letter case aside), is `wanted`; none when there is
// no such.
std::optional<std::size_t> findIconGroup(const std::vector<IconGroup>& groups, std::string_view wanted);

// The pictures of the icon images one group names, as decodeIco reads them, in the group's
// order; bitmaps and the other groups' images are left out.
core::DecodedFamily decodeIconGroup(core::Bytes file, const IconGroup& group);

}  // namespace vexilo::win
