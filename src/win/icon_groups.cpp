/*
 * Reads the icon and cursor groups of a PE file's resources and decodes the images one group
 * names. listIconGroups fetches group resources and cursor images in a single pass, parses each
 * group's 14-byte entries, and takes each cursor entry's hotspot and depth from the cursor image
 * it names. groupLabel and findIconGroup turn a group into text and back into its index in that
 * list. decodeIconGroup wraps each named image as a one-entry icon file and hands it to decodeIco.
 */
#include "win/icon_groups.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "win/ico_reader.h"
#include "win/pe_resources.h"

namespace vexilo::win {

namespace {

constexpr std::size_t kGroupHeader = 6, kGroupEntry = 14;

// No bounds check: callers must make sure at + 1 lies inside b.
std::uint16_t le16(core::Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

bool sameResource(const PeResource& a, const PeResource& b) { return a.id == b.id && a.name == b.name; }

constexpr std::string_view kCursorPrefix = "cursor:";

// The image resources a group names: its icon images, or its cursor images without the hotspot.
std::vector<PeResource> imagesOf(core::Bytes file, bool cursor) {
  // Cursor images start with a 4-byte hotspot, so dropping it leaves an icon image that
  // iconFileFromResource can wrap; data shorter than 4 bytes becomes empty.
  const std::uint32_t type[] = {cursor ? kResourceCursor : kResourceIcon};
  std::vector<PeResource> images = readPeResourcesOfTypes(file, type);
  if (cursor)
    for (PeResource& r : images) r.data = r.data.size() >= 4 ? r.data.subspan(4) : core::Bytes{};
  return images;
}

}  // namespace

std::vector<IconGroup> listIconGroups(core::Bytes file) {
  constexpr std::uint32_t kGroups[] = {kResourceIconGroup, kResourceCursorGroup, kResourceCursor};
  const std::vector<PeResource> found = readPeResourcesOfTypes(file, kGroups);
  // try_emplace keeps the first language met for each image number and ignores later ones.
  std::map<std::uint32_t, core::Bytes> cursorImages;  // by number, the first language
  for (const PeResource& r : found)
    if (r.type == kResourceCursor && r.id) cursorImages.try_emplace(*r.id, r.data);
  std::vector<IconGroup> groups;
  for (const std::uint32_t type : {kResourceIconGroup, kResourceCursorGroup}) {
    const bool cursor = type == kResourceCursorGroup;
    // The languages of one group come out of readPeResourcesOfTypes one after another, so
    // comparing with the previous group is enough to skip them.
    const PeResource* previous = nullptr;
    for (const PeResource& r : found) {
      if (r.type != type) continue;
      if (previous && sameResource(r, *previous)) continue;  // another language of the same group
      previous = &r;
      IconGroup group{r.id, r.name, {}, cursor};
      // The declared count is capped at the whole entries present: 34 bytes of data declaring 5
      // entries give (34 - 6) / 14 = 2.
      const std::size_t count = r.data.size() < kGroupHeader ? 0
                                : std::min<std::size_t>(le16(r.data, 4), (r.data.size() - kGroupHeader) / kGroupEntry);
      for (std::size_t e = 0; e < count; ++e) {
        const core::Bytes entry = r.data.subspan(kGroupHeader + e * kGroupEntry, kGroupEntry);
        if (!cursor) {
          // Icon entry: one-byte width and height, with 0 read as 256, bit count at byte 6 and
          // image number at byte 12.
          group.entries.push_back({entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256, le16(entry, 6), le16(entry, 12), {}});
          continue;
        }
        // Cursor entry: the height counts the AND mask too, so a stored 64 gives a 32-pixel
        // picture.
        IconGroupEntry c{le16(entry, 0), le16(entry, 2) / 2, le16(entry, 6), le16(entry, 12), {}};
        const auto image = cursorImages.find(c.iconId);
        // An image number with no cursor image, or an image under 4 bytes, leaves the hotspot
        // empty and keeps the group's bit count.
        if (const core::Bytes data = image == cursorImages.end() ? core::Bytes{} : image->second; data.size() >= 4) {
          c.hotspot = std::array<int, 2>{le16(data, 0), le16(data, 2)};
          // The depth of a bitmap's information header (at 4 + 14), or of a PNG's 32 bits.
          if (data.size() >= 8 && data[4] == 0x89 && data[5] == 'P') c.bitCount = 32;
          else if (data.size() >= 20) c.bitCount = le16(data, 18);
        }
        group.entries.push_back(c);
      }
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

std::string groupName(const IconGroup& group) { return group.id ? std::to_string(*group.id) : group.name; }

std::string groupLabel(const IconGroup& group) {
  return (group.cursor ? std::string(kCursorPrefix) : std::string()) + groupName(group);
}

std::string groupSizes(const IconGroup& group) {
  std::string out;
  for (const IconGroupEntry& e : group.entries)
    out += (out.empty() ? "" : " ") + std::to_string(e.width) + "x" + std::to_string(e.height) + "x" +
           std::to_string(e.bitCount) +
           (e.hotspot ? "@" + std::to_string((*e.hotspot)[0]) + "," + std::to_string((*e.hotspot)[1]) : "");
  return out;
}

namespace {

// A string counts as numeric only when all of it parses, so "01" is tried as number 1 and then as
// a name; numbered groups are matched only by number, named ones only by name.
std::optional<std::size_t> findGroup(const std::vector<IconGroup>& groups, std::string_view wanted, bool cursor) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  const bool numeric = error == std::errc() && end == wanted.data() + wanted.size();
  for (std::size_t k = 0; k < groups.size(); ++k)
    if (numeric && groups[k].cursor == cursor && groups[k].id == number) return k;
  // A name may be made of digits too ("01").
  for (std::size_t k = 0; k < groups.size(); ++k)
    if (!groups[k].id && groups[k].cursor == cursor && sameName(groups[k].name, wanted)) return k;
  return std::nullopt;
}

}  // namespace

// The prefix is matched regardless of letter case; the rest of the string is passed on without it.
std::optional<std::size_t> findIconGroup(const std::vector<IconGroup>& groups, std::string_view wanted) {
  // An icon group may be named "cursor:..." too: it is found when no cursor group is.
  if (wanted.size() >= kCursorPrefix.size() && sameName(wanted.substr(0, kCursorPrefix.size()), kCursorPrefix))
    if (const auto k = findGroup(groups, wanted.substr(kCursorPrefix.size()), true)) return k;
  return findGroup(groups, wanted, false);
}

core::DecodedFamily decodeIconGroup(core::Bytes file, const IconGroup& group) {
  const std::vector<PeResource> icons = imagesOf(file, group.cursor);
  // The first image of each number; a damaged file may hold thousands of both.
  std::unordered_map<std::uint16_t, const PeResource*> byId;
  // Numbers above 0xFFFF cannot be named by a group's 16-bit entry, so they are skipped.
  for (const PeResource& r : icons)
    if (r.id && *r.id <= 0xFFFF) byId.try_emplace(static_cast<std::uint16_t>(*r.id), &r);
  core::DecodedFamily family;
  std::unordered_set<std::uint16_t> read;  // each image once, however often a damaged group names it
  for (const IconGroupEntry& entry : group.entries) {
    // A number already read is skipped, even when its image turned out to be missing.
    if (!read.insert(entry.iconId).second) continue;
    const auto image = byId.find(entry.iconId);
    if (image == byId.end()) continue;
    // iconFileFromResource returns an empty buffer for data too short to hold the header fields,
    // and such an image adds nothing.
    const core::ByteBuffer ico = iconFileFromResource(image->second->data);
    if (!ico.empty()) family.append(decodeIco(ico));
  }
  return family;
}

}  // namespace vexilo::win
