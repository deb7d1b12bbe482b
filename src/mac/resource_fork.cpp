#include "mac/resource_fork.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/element_types.h"
#include "mac/icns.h"
#include "mac/icon_elements.h"
#include "mac/resource_compression.h"

namespace vexilo::mac {

namespace {

// All the compressed resources of one fork together decompress to no more than this.
constexpr std::size_t kMaxForkExpansionBytes = std::size_t{16} << 20;

// A black-and-white cursor: 16x16 image and mask planes as an ics# holds them, then its
// hotspot (two big-endian words: row, then column), into the 16-pixel pair.
constexpr core::ElementType kCursor = {-1,   {'C', 'U', 'R', 'S'}, 16, 16, 1, core::ElementRole::Pair,
                                       core::SlotId::ic16, core::SlotId::im16, 64, "", -1};

// The resource types read: the 1-bit pairs and the 4- and 8-bit colour icons, into the slots of
// their type as in an icns family, cursors as pairs, and icns resources as whole families.
const core::ElementType* iconResourceType(core::Bytes code) {
  if (std::equal(code.begin(), code.end(), kCursor.code.begin(), kCursor.code.end())) return &kCursor;
  const core::ElementType* type = core::findElementType(code);
  if (!type) return nullptr;
  switch (type->role) {
    case core::ElementRole::Container:
    case core::ElementRole::Pair: return type;
    case core::ElementRole::Colour: return type->bits == 32 ? nullptr : type;
    case core::ElementRole::Mask:
    case core::ElementRole::Encoded:
    case core::ElementRole::Ignored: return nullptr;
  }
  return nullptr;
}

// The fork header: where the data and the map begin, and their lengths.
struct ForkHeader {
  std::uint32_t dataStart, mapStart, dataLength, mapLength;
};

std::optional<ForkHeader> headerOf(core::Bytes fork) {
  core::ByteReader reader(fork);
  const ForkHeader header{reader.be32(), reader.be32(), reader.be32(), reader.be32()};
  if (!reader.ok()) return std::nullopt;
  return header;
}

// What every fork's header says whatever the fork's length: data and map past the header, and a
// map as long as its fixed part.
bool plausible(const ForkHeader& h) { return h.dataStart >= 16 && h.mapStart >= 16 && h.mapLength >= 30; }

bool runsPast(const ForkHeader& h, core::Bytes fork) {
  return !core::bytesAt(fork, h.dataStart, h.dataLength) || !core::bytesAt(fork, h.mapStart, h.mapLength);
}

}  // namespace

bool isResourceFork(core::Bytes file) {
  const auto h = headerOf(file);
  if (!h || !plausible(*h) || runsPast(*h, file)) return false;
  const bool apart = std::uint64_t{h->dataStart} + h->dataLength <= h->mapStart ||
                     std::uint64_t{h->mapStart} + h->mapLength <= h->dataStart;
  if (!apart) return false;
  // The map begins with a copy of the header, or with zeros where a tool left it blank.
  const core::Bytes copy = file.subspan(h->mapStart, 16);
  return std::equal(copy.begin(), copy.end(), file.begin()) ||
         std::all_of(copy.begin(), copy.end(), [](std::uint8_t b) { return b == 0; });
}

namespace {

core::DecodedFamily readFork(core::Bytes fork, const ForkHeader& header) {
  core::DecodedFamily family;
  const std::uint32_t dataStart = header.dataStart, mapStart = header.mapStart;
  // A header whose data or map runs past the fork: the fork was cut or overwritten.
  family.damaged = runsPast(header, fork);
  // The map as far as it lies inside the fork.
  core::ByteReader forkReader(fork, mapStart);
  const core::Bytes map = forkReader.bytes(std::min<std::size_t>(header.mapLength, forkReader.remaining()));
  // The type list is taken at map offset 28, whatever the offset field at 24 says.
  core::ByteReader typeList(map, 28);
  const int types = static_cast<std::int16_t>(typeList.be16()) + 1;
  if (!typeList.ok()) {
    family.damaged = true;
    return family;
  }
  // Each reference takes 12 bytes of the map and each resource its own stretch of the data,
  // so a sound fork never exceeds these budgets nor reads a block twice; a damaged one whose
  // type entries repeat one long reference list, or whose references share or overlap their
  // data, is read that far and no further instead of running on.
  std::size_t references = map.size() / 12;
  std::size_t dataBytes = fork.size();
  std::vector<bool> blockRead(fork.size());
  std::vector<core::ByteBuffer> cursors;
  std::size_t expansionBudget = kMaxForkExpansionBytes;
  for (int k = 0; k < types && references > 0; ++k) {
    core::ByteReader entry(typeList.bytes(8));
    if (!typeList.ok()) {
      family.damaged = true;
      break;
    }
    const core::ElementType* type = iconResourceType(entry.bytes(4));
    if (!type) continue;
    const int count = static_cast<std::int16_t>(entry.be16()) + 1;
    core::ByteReader list(map, 28 + std::size_t{entry.be16()});
    for (int j = 0; j < count && references > 0; ++j, --references) {
      core::ByteReader ref(list.bytes(12));
      if (!list.ok()) {
        family.damaged = true;
        break;
      }
      // The data offset is 24 bits: the byte before it holds the attributes.
      ref.skip(4);
      const std::uint64_t block = std::uint64_t{dataStart} + (ref.be32() & 0x00FFFFFF);
      core::ByteReader resource(fork, block);
      const std::uint32_t length = resource.be32();
      core::Bytes data = resource.bytes(length);
      if (!resource.ok()) {
        family.damaged = true;  // runs past the fork
        continue;
      }
      if (blockRead[block]) continue;
      blockRead[block] = true;
      if (std::size_t{length} + 4 > dataBytes) {
        family.damaged = true;
        return family;
      }
      dataBytes -= std::size_t{length} + 4;
      // A compressed resource is read as what it decompresses to, within the fork's budget
      // (a few bytes may stand for a megabyte); one that cannot be decompressed is skipped.
      std::optional<core::ByteBuffer> expanded;
      if (isCompressedResource(data)) {
        const auto wanted = decompressedLength(data);
        if (!wanted || *wanted > expansionBudget || !(expanded = decompressResource(data))) {
          family.damaged = true;
          continue;
        }
        expansionBudget -= expanded->size();
        data = *expanded;
      }
      if (type->role == core::ElementRole::Container) {
        family.append(decodeIcns(data));
        continue;
      }
      if (type == &kCursor) {
        cursors.emplace_back(data.begin(), data.end());
        continue;
      }
      // Shorter data are a damaged resource: no picture to be had.
      decodeFamilyElement(family, *type, data);
    }
  }
  // Cursors last, and only into a 16-pixel pair that no icon of the fork filled: a cursor's mask
  // must never stand beside an icon's picture.
  for (const core::ByteBuffer& data : cursors) {
    core::DecodedFamily cursor;
    decodeFamilyElement(cursor, kCursor, data);
    const auto hotspot = core::bytesAt(data, 64, 4);
    for (core::DecodedPicture& p : cursor.pictures) {
      p.fillsGap = true;
      if (hotspot && p.slot == core::SlotId::ic16)
        p.hotspot = core::Hotspot{static_cast<std::int16_t>(core::readBE16(hotspot->data() + 2)),
                                  static_cast<std::int16_t>(core::readBE16(hotspot->data()))};
    }
    // The mask first, while the colour slot beside it is still as the icons left it.
    std::reverse(cursor.pictures.begin(), cursor.pictures.end());
    family.append(std::move(cursor));
  }
  return family;
}

}  // namespace

core::DecodedFamily decodeResourceFork(core::Bytes fork) {
  // A fork whose header is sound and whose map begins inside it but runs past its end was cut:
  // it is read as far as it goes and is damaged, however few its bytes. Bytes that do not form a
  // Macintosh fork at all (an empty fork, an Apple IIgs one, a few bytes of text, a map wholly
  // past the end) hold no icons, and that is no damage: nothing is read from them, since what a
  // header that is not one points at would change with the bytes that follow.
  const auto header = headerOf(fork);
  const bool cut = header && plausible(*header) && header->mapStart < fork.size() && runsPast(*header, fork);
  if (cut || isResourceFork(fork)) return readFork(fork, *header);
  return {};
}

core::ByteBuffer writeResourceFork(const std::vector<Resource>& resources) {
  const auto count = static_cast<std::uint32_t>(resources.size());
  std::uint32_t dataLength = 0;
  for (const Resource& r : resources) dataLength += static_cast<std::uint32_t>(r.data.size()) + 4;
  const std::uint32_t mapLength = 30 + 20 * count;

  core::ByteBuffer header;
  core::appendBE32(header, 256);
  core::appendBE32(header, 256 + dataLength);
  core::appendBE32(header, dataLength);
  core::appendBE32(header, mapLength);

  core::ByteBuffer out = header;
  out.resize(256, 0);
  for (const Resource& r : resources) {
    core::appendBE32(out, static_cast<std::uint32_t>(r.data.size()));
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  out.insert(out.end(), header.begin(), header.end());
  out.resize(out.size() + 8, 0);  // reserved words and map attributes
  core::appendBE16(out, 28);
  core::appendBE16(out, static_cast<std::uint16_t>(mapLength));  // the empty name list ends the map
  core::appendBE16(out, static_cast<std::uint16_t>(count - 1));
  for (std::uint32_t k = 0; k < count; ++k) {
    out.insert(out.end(), resources[k].type.begin(), resources[k].type.end());
    core::appendBE16(out, 0);  // one resource of this type
    core::appendBE16(out, static_cast<std::uint16_t>(2 + 8 * count + 12 * k));
  }
  std::uint32_t offset = 0;
  for (const Resource& r : resources) {
    core::appendBE16(out, static_cast<std::uint16_t>(kCustomIconId));
    core::appendBE16(out, 0xFFFF);
    core::appendBE32(out, offset);  // attributes 0, then the 24-bit data offset
    core::appendBE32(out, 0);
    offset += static_cast<std::uint32_t>(r.data.size()) + 4;
  }
  return out;
}

}  // namespace vexilo::mac
