// Feeds arbitrary bytes, by the input's length, either to the executable resource walk and the
// decoder of every resource (one input in four) or to the icon group listing and the reading of
// one group, so that a large resource tree is not walked three times for each input: every
// resource it gives must lie within the input, a group's label must find it again, and every
// picture decoded from them must be offered to a slot of the board's colour and mask pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "flows/decoded_family.h"
#include "win/icon_groups.h"
#include "win/pe_resources.h"

namespace {

void checkPictures(const vexilo::core::DecodedFamily& family) {
  using namespace vexilo;
  if (!family.messages.empty()) std::abort();
  for (const core::DecodedPicture& p : family.pictures) {
    if (!p.slot || p.bitmap.empty()) std::abort();
    const core::SlotKind kind = core::slotInfo(*p.slot).kind;
    if (kind != core::SlotKind::Colour && kind != core::SlotKind::Mask) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::Bytes file(data, size);
  if (size % 4 == 0) {
    const std::vector<win::PeResource> resources = win::readPeResources(file);
    for (const win::PeResource& r : resources) {
      if (r.type != win::kResourceBitmap && r.type != win::kResourceIcon) std::abort();
      if (r.data.data() < data || r.data.data() + r.data.size() > data + size) std::abort();
    }
    checkPictures(win::decodePeResources(resources));
    return 0;
  }
  const std::vector<win::IconGroup> groups = win::listIconGroups(file);
  for (const win::IconGroup& group : groups)
    if (group.entries.size() > size / 14) std::abort();  // each entry takes 14 bytes of the input
  if (groups.empty()) return 0;
  const win::IconGroup& group = groups[size / 4 % groups.size()];
  const auto found = win::findIconGroup(groups, win::groupLabel(group));
  if (!found || win::groupLabel(groups[*found]) != win::groupLabel(group)) std::abort();
  checkPictures(win::decodeIconGroup(file, group));
  return 0;
}
