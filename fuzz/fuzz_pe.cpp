// Feeds arbitrary bytes to the executable resource walk and decoder, and to the icon group
// listing and the reading of one group (picked by the input's length, so that the pictures are
// not all decoded twice for each input): every resource it gives must lie within the input, and
// every picture decoded from them must be offered to a slot of the board's colour and mask pairs.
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
  const std::vector<win::PeResource> resources = win::readPeResources(file);
  for (const win::PeResource& r : resources) {
    if (r.type != win::kResourceBitmap && r.type != win::kResourceIcon) std::abort();
    if (r.data.data() < data || r.data.data() + r.data.size() > data + size) std::abort();
  }
  checkPictures(win::decodePeResources(resources));
  const std::vector<win::IconGroup> groups = win::listIconGroups(file);
  for (const win::IconGroup& group : groups) {
    if (group.entries.size() > size / 14) std::abort();  // each entry takes 14 bytes of the input
    const auto found = win::findIconGroup(groups, win::groupLabel(group));
    if (!found || win::groupLabel(groups[*found]) != win::groupLabel(group)) std::abort();
  }
  if (!groups.empty()) checkPictures(win::decodeIconGroup(file, groups[size % groups.size()]));
  return 0;
}
