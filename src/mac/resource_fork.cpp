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
// A colour cursor, read by decodeColourCursor into the same pair.
constexpr core::ElementType kColourCursor = {-1, {'c', 'r', 's', 'r'}, 16, 16, 8, core::ElementRole::Colour,
                                             core::SlotId::ic16, core::SlotId::im16, 96, "", -1};

// The resource types read: the 1-bit pairs and the 4- and 8-bit colour icons, into the slots of
// their type as in an icns family, cursors as pairs, and icns resources as whole families.
const core::ElementType* iconResourceType(core::Bytes code) {
  for (const core::ElementType* cursor : {&kCursor, &kColourCursor})
    if (std::equal(code.begin(), code.end(), cursor->code.begin(), cursor->code.end())) return cursor;
  const core::ElementType* type = core::findElementType(code);
  if (!type) return nullptr;
  switch (type->role) {
    case core::ElementRole::Container:
    case core::ElementRole::Pair: return type;
    case core::ElementRole::Colour: return type->bits == 32 ? nullptr : type;
    case core::ElementRole::Mask:
    case core::ElementRole::Encoded:
    case core::ElementRole::Ignored:
    case core::ElementRole::Nested: return nullptr;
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

// A colour cursor (crsr), offsets from the resource's first byte, numbers big-endian: a CCrsr
// record (96 bytes: type 0x8001, the offsets of its PixMap and of its pixel rows, two handles
// and a depth that are zero in a resource, then at 20 a CURS's 1-bit data, mask and hotspot),
// a PixMap (50 bytes: rowBytes with flag bit 15 at 4, bounds top/left/bottom/right at 6,
// pixelSize at 32, the colour table's offset at 42), the pixel rows (leftmost pixel in the high
// bits), and a colour table (seed, flags, entries - 1, then per entry its pixel value and 16-bit
// red, green, blue). The picture, 1 to 8 bits over its own colours, and the mask: nothing but
// damage from a record that contradicts itself or runs past the resource.
core::DecodedFamily decodeColourCursor(core::Bytes data) {
  core::DecodedFamily family;
  family.damaged = true;
  core::ByteReader record(data);
  const std::uint16_t kind = record.be16();
  const std::uint32_t mapAt = record.be32(), pixelsAt = record.be32();
  record.seek(52);
  const core::Bytes maskPlane = record.bytes(32);
  core::ByteReader map(data, mapAt);
  map.skip(4);
  const std::uint16_t rowBytes = map.be16() & 0x3FFF;
  const int top = static_cast<std::int16_t>(map.be16()), left = static_cast<std::int16_t>(map.be16());
  const int bottom = static_cast<std::int16_t>(map.be16()), right = static_cast<std::int16_t>(map.be16());
  map.skip(18);
  const int depth = map.be16();
  map.skip(8);
  const std::uint32_t tableAt = map.be32();
  core::ByteReader table(data, tableAt);
  table.skip(4);
  const bool byPosition = (table.be16() & 0x8000) != 0;  // a device table: entries in index order
  const int entries = table.be16() + 1;
  if (!record.ok() || !map.ok() || !table.ok() || kind != 0x8001 || bottom - top != 16 || right - left != 16 ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8) || rowBytes < 2 * depth || entries > (1 << depth))
    return family;
  core::ByteReader pixels(data, pixelsAt);
  const core::Bytes rows = pixels.bytes(std::size_t{rowBytes} * 16);
  core::Palette palette(std::size_t{1} << depth);
  for (int k = 0; k < entries; ++k) {
    const std::uint16_t value = table.be16();
    const auto level = [&table] { return static_cast<std::uint8_t>(table.be16() >> 8); };
    const std::uint8_t red = level(), green = level(), blue = level();
    const std::size_t index = byPosition ? static_cast<std::size_t>(k) : value;
    if (index >= palette.size()) return family;
    palette[index] = {red, green, blue};
  }
  if (!pixels.ok() || !table.ok()) return family;
  // Two bits a pixel have no picture format of their own: they are held as four.
  core::Bitmap picture(16, 16, depth == 1 ? core::PixelFormat::Bits1 : depth == 8 ? core::PixelFormat::Bits8 : core::PixelFormat::Bits4,
                       palette);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int bit = x * depth;
      const int shift = 8 - depth - bit % 8;
      picture.setIndex(x, y, (rows[std::size_t{rowBytes} * y + bit / 8] >> shift) & ((1 << depth) - 1));
    }
  core::Bitmap mask(16, 16, core::PixelFormat::Bits1);
  std::copy(maskPlane.begin(), maskPlane.end(), mask.data().begin());
  family.damaged = false;
  family.offer(kColourCursor.image, std::move(picture));
  family.offer(kColourCursor.mask, std::move(mask));
  return family;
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
  std::vector<std::pair<const core::ElementType*, core::ByteBuffer>> cursors;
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
      if (type == &kCursor || type == &kColourCursor) {
        cursors.push_back({type, core::ByteBuffer(data.begin(), data.end())});
        continue;
      }
      // Shorter data are a damaged resource: no picture to be had.
      decodeFamilyElement(family, *type, data);
    }
  }
  // Cursors last, and only into a 16-pixel pair that no icon of the fork filled: a cursor's mask
  // must never stand beside an icon's picture. Colour cursors first, as the deeper pictures.
  std::stable_partition(cursors.begin(), cursors.end(), [](const auto& c) { return c.first == &kColourCursor; });
  for (const auto& [type, data] : cursors) {
    core::DecodedFamily cursor;
    if (type == &kColourCursor) cursor = decodeColourCursor(data);
    else decodeFamilyElement(cursor, kCursor, data);
    // The hotspot (v, h) follows the 1-bit data and mask of either record.
    const auto hotspot = core::bytesAt(data, type == &kColourCursor ? 84 : 64, 4);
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
