#include "win/icon_groups.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "win/ico_reader.h"
#include "win/pe_resources.h"

namespace vexilo::win {

namespace {

constexpr std::size_t kGroupHeader = 6, kGroupEntry = 14;

std::uint16_t le16(core::Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

bool sameResource(const PeResource& a, const PeResource& b) { return a.id == b.id && a.name == b.name; }

}  // namespace

std::vector<IconGroup> listIconGroups(core::Bytes file) {
  constexpr std::uint32_t kGroups[] = {kResourceIconGroup};
  std::vector<IconGroup> groups;
  const std::vector<PeResource> found = readPeResourcesOfTypes(file, kGroups);
  for (std::size_t k = 0; k < found.size(); ++k) {
    const PeResource& r = found[k];
    if (k > 0 && sameResource(r, found[k - 1])) continue;  // another language of the same group
    IconGroup group{r.id, r.name, {}};
    if (r.data.size() >= kGroupHeader) {
      const std::size_t count = std::min<std::size_t>(le16(r.data, 4), (r.data.size() - kGroupHeader) / kGroupEntry);
      for (std::size_t e = 0; e < count; ++e) {
        const core::Bytes entry = r.data.subspan(kGroupHeader + e * kGroupEntry, kGroupEntry);
        group.entries.push_back({entry[0] ? entry[0] : 256, entry[1] ? entry[1] : 256, le16(entry, 6), le16(entry, 12)});
      }
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::string groupLabel(const IconGroup& group) { return group.id ? std::to_string(*group.id) : group.name; }

std::string groupSizes(const IconGroup& group) {
  std::string out;
  for (const IconGroupEntry& e : group.entries)
    out += (out.empty() ? "" : " ") + std::to_string(e.width) + "x" + std::to_string(e.height) + "x" +
           std::to_string(e.bitCount);
  return out;
}

std::optional<std::size_t> findIconGroup(const std::vector<IconGroup>& groups, std::string_view wanted) {
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  const bool numeric = error == std::errc() && end == wanted.data() + wanted.size();
  for (std::size_t k = 0; k < groups.size(); ++k)
    if (numeric && groups[k].id == number) return k;
  // A name may be made of digits too ("01").
  for (std::size_t k = 0; k < groups.size(); ++k)
    if (!groups[k].id && sameName(groups[k].name, wanted)) return k;
  return std::nullopt;
}

core::DecodedFamily decodeIconGroup(core::Bytes file, const IconGroup& group) {
  constexpr std::uint32_t kIcons[] = {kResourceIcon};
  const std::vector<PeResource> icons = readPeResourcesOfTypes(file, kIcons);
  core::DecodedFamily family;
  std::vector<std::uint16_t> read;  // each image once, however often a damaged group names it
  for (const IconGroupEntry& entry : group.entries) {
    if (std::find(read.begin(), read.end(), entry.iconId) != read.end()) continue;
    read.push_back(entry.iconId);
    const auto image = std::find_if(icons.begin(), icons.end(), [&](const PeResource& r) { return r.id == entry.iconId; });
    if (image == icons.end()) continue;
    const core::ByteBuffer ico = iconFileFromResource(image->data);
    if (!ico.empty()) family.append(decodeIco(ico));
  }
  return family;
}

}  // namespace vexilo::win
