#include "win/pe_resources.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "codecs/bmp_codec.h"
#include "core/file_io.h"
#include "win/ico_reader.h"

namespace vexilo::win {

namespace {

constexpr std::size_t kDosHeaderBytes = 64;
constexpr std::size_t kLfanewAt = 0x3C;
constexpr std::size_t kCoffHeaderBytes = 20;
constexpr std::size_t kSectionBytes = 40;
constexpr std::size_t kMaxSections = 96;
constexpr std::size_t kDataDirectoryBytes = 8;
constexpr std::size_t kResourceDirectoryIndex = 2;
constexpr std::size_t kDirectoryHeaderBytes = 16;
constexpr std::size_t kDirectoryEntryBytes = 8;
constexpr std::size_t kDataEntryBytes = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Bounds for damaged or hostile directories: twice the entries and images of the largest icon
// libraries of the system (a few thousand icon images, each a name and a language entry), and
// no more resource bytes handed on than the largest file we load.
constexpr std::size_t kMaxEntries = std::size_t{1} << 14;
constexpr std::size_t kMaxResources = std::size_t{1} << 13;
constexpr std::size_t kMaxResourceBytes = core::kMaxInputFileBytes;
// Resource names are short identifiers; a longer one is cut here, so that a name shared by
// thousands of entries costs little to hand on.
constexpr std::size_t kMaxNameUnits = 256;
// The pictures of a module are all held until they reach the board, and a few bytes of
// run-length coded bitmap can stand for 64 MiB of pixels: past this much, the rest is left out.
constexpr std::size_t kMaxDecodedBytes = std::size_t{1} << 30;

std::size_t pixelBytes(const core::DecodedFamily& family, std::size_t from) {
  std::size_t total = 0;
  for (std::size_t i = from; i < family.pictures.size(); ++i)
    total += family.pictures[i].bitmap.stride() * static_cast<std::size_t>(family.pictures[i].bitmap.height());
  return total;
}

struct Section {
  std::uint32_t address;  // relative virtual address
  std::uint32_t extent;   // the larger of its virtual and raw sizes
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// Maps relative virtual addresses of the image to bytes of the file.
class AddressMap {
 public:
  AddressMap(core::Bytes file, std::vector<Section> sections, bool cut)
      : file_(file), sections_(std::move(sections)), cut_(cut) {}

  // Whether the section table or a section's raw data runs past the end of the file.
  bool cut() const {
    return cut_ || std::any_of(sections_.begin(), sections_.end(), [this](const Section& s) {
             return !core::bytesAt(file_, s.rawOffset, s.rawSize);
           });
  }

  // The section holding `address`, or nothing.
  const Section* sectionOf(std::uint32_t address) const {
    // One test: below the section's start, the 64-bit difference wraps past any extent.
    auto holds = [address](const Section& s) {
      return std::uint64_t{address} - s.address < s.extent;
    };
    // Resources mostly lie in one section: try the last one found first.
    if (last_ < sections_.size() && holds(sections_[last_])) return &sections_[last_];
    for (last_ = 0; last_ < sections_.size(); ++last_)
      if (holds(sections_[last_])) return &sections_[last_];
    return nullptr;
  }

  // The file bytes of [address, address + length) when they all lie in the raw data of one
  // section and in the file.
  std::optional<core::Bytes> bytes(std::uint32_t address, std::size_t length) const {
    const Section* s = sectionOf(address);
    const auto raw = s ? rawData(*s) : std::nullopt;
    if (!raw) return std::nullopt;
    return core::bytesAt(*raw, address - s->address, length);
  }

  // From `address` to the end of its section's raw data (cut at the end of the file).
  std::optional<core::Bytes> rest(std::uint32_t address) const {
    const Section* s = sectionOf(address);
    const auto raw = s ? rawData(*s) : std::nullopt;
    if (!raw || address - s->address >= raw->size()) return std::nullopt;
    return raw->subspan(address - s->address);
  }

 private:
  // A section's raw data as far as the file holds them; nothing when they begin past its end.
  std::optional<core::Bytes> rawData(const Section& s) const {
    if (s.rawOffset > file_.size()) return std::nullopt;
    return file_.subspan(s.rawOffset, std::min<std::size_t>(s.rawSize, file_.size() - s.rawOffset));
  }

  core::Bytes file_;
  std::vector<Section> sections_;
  bool cut_;
  mutable std::size_t last_ = 0;
};

struct ResourceTable {
  AddressMap map;
  std::uint32_t address;  // of the resource directory
};

// The address map and the resource directory's address, or nothing when the file is no PE
// image or names no resources.
std::optional<ResourceTable> locateResources(core::Bytes file) {
  if (file.size() < kDosHeaderBytes || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
  core::ByteReader dos(file, kLfanewAt);
  core::ByteReader pe(file, dos.le32());
  const core::Bytes signature = pe.bytes(4);
  core::ByteReader coff(pe.bytes(kCoffHeaderBytes));
  coff.skip(2);
  // The loader maps at most 96 sections; a table claiming more is damaged past that.
  const std::size_t sectionCount = std::min<std::size_t>(coff.le16(), kMaxSections);
  coff.seek(16);
  const std::size_t optionalSize = coff.le16();
  const core::Bytes optional = pe.bytes(optionalSize);
  if (!pe.ok() || !std::equal(signature.begin(), signature.end(), "PE\0\0") || optionalSize < 2)
    return std::nullopt;

  // Where the count of data directories and the directories themselves sit.
  core::ByteReader header(optional);
  std::size_t countAt = 0, directoriesAt = 0;
  switch (header.le16()) {
    case 0x10B: countAt = 92; directoriesAt = 96; break;    // PE32
    case 0x20B: countAt = 108; directoriesAt = 112; break;  // PE32+
    default: return std::nullopt;
  }
  header.seek(countAt);
  const std::uint32_t directories = header.le32();
  header.seek(directoriesAt + kResourceDirectoryIndex * kDataDirectoryBytes);
  const std::uint32_t address = header.le32();
  header.skip(kDataDirectoryBytes - 4);
  if (!header.ok() || directories <= kResourceDirectoryIndex || address == 0) return std::nullopt;

  std::vector<Section> sections;
  core::ByteReader table(file, pe.position());
  bool cut = false;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    core::ByteReader s(table.bytes(kSectionBytes));
    if (!table.ok()) {
      cut = true;
      break;
    }
    s.skip(8);
    const std::uint32_t virtualSize = s.le32();
    const std::uint32_t sectionAddress = s.le32();
    const std::uint32_t rawSize = s.le32();
    sections.push_back({sectionAddress, std::max(virtualSize, rawSize), rawSize, s.le32()});
  }
  return ResourceTable{AddressMap(file, std::move(sections), cut), address};
}

struct DirectoryEntry {
  std::uint32_t name;    // an id, or with the high bit the offset of a name
  std::uint32_t target;  // with the high bit a subdirectory, else a data entry
  bool named() const { return (name & kHighBit) != 0; }
  bool directory() const { return (target & kHighBit) != 0; }
  std::size_t offset() const { return target & ~kHighBit; }
};

// Reads the directories of one resource tree, each at most once and within the tree's bytes.
class TreeWalker {
 public:
  explicit TreeWalker(core::Bytes tree) : tree_(tree), visited_(tree.size()) {}

  // The entries of the directory at `offset`, read in place as they are walked.
  class Entries {
   public:
    Entries(const std::uint8_t* first, std::size_t count) : first_(first), count_(count) {}
    struct Iterator {
      const std::uint8_t* at;
      DirectoryEntry operator*() const { return {core::readLE32(at), core::readLE32(at + 4)}; }
      Iterator& operator++() {
        at += kDirectoryEntryBytes;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {first_}; }
    Iterator end() const { return {first_ + count_ * kDirectoryEntryBytes}; }

   private:
    const std::uint8_t* first_;
    std::size_t count_;
  };

  Entries entries(std::size_t offset) {
    core::ByteReader header(tree_, offset);
    header.skip(kDirectoryHeaderBytes - 4);
    const std::size_t declared = std::size_t{header.le16()} + header.le16();
    if (!header.ok() || visited_[offset]) return {nullptr, 0};
    visited_[offset] = true;
    const std::size_t count = std::min({declared, header.remaining() / kDirectoryEntryBytes, budget_});
    budget_ -= count;
    return {header.bytes(count * kDirectoryEntryBytes).data(), count};
  }

  // A name: a 16-bit length, then that many UTF-16 code units. Names stored apart from each
  // other fill at most the tree, so no more code units than half its bytes are read in all.
  std::string name(std::size_t offset) {
    std::string out;
    core::ByteReader reader(tree_, offset);
    const std::size_t length = reader.le16();
    core::ByteReader units(reader.bytes(2 * length));
    if (!reader.ok()) return out;
    out.resize(std::min({length, kMaxNameUnits, nameBudget_}));
    nameBudget_ -= out.size();
    for (char& c : out) {
      const std::uint16_t unit = units.le16();
      c = unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
  }

  // The address and size a data entry gives.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> dataEntry(std::size_t offset) const {
    core::ByteReader entry(tree_, offset);
    const std::uint32_t address = entry.le32();
    const std::uint32_t size = entry.le32();
    entry.skip(kDataEntryBytes - 8);
    if (!entry.ok()) return std::nullopt;
    return std::make_pair(address, size);
  }

 private:
  core::Bytes tree_;
  std::vector<bool> visited_;  // by offset: the directories already read
  std::size_t budget_ = kMaxEntries;
  std::size_t nameBudget_ = tree_.size() / 2;
};

}  // namespace

std::vector<PeResource> readPeResources(core::Bytes file) {
  constexpr std::uint32_t kPictures[] = {kResourceBitmap, kResourceIcon};
  return readPeResourcesOfTypes(file, kPictures);
}

std::vector<PeResource> readPeResourcesOfTypes(core::Bytes file, std::span<const std::uint32_t> types) {
  std::vector<PeResource> out;
  const auto table = locateResources(file);
  if (!table) return out;
  const auto tree = table->map.rest(table->address);
  if (!tree) return out;

  TreeWalker walker(*tree);
  for (const DirectoryEntry type : walker.entries(0)) {
    if (type.named() || !type.directory()) continue;
    if (std::find(types.begin(), types.end(), type.name) == types.end()) continue;
    for (const DirectoryEntry name : walker.entries(type.offset())) {
      if (!name.directory()) continue;
      const std::string text = name.named() ? walker.name(name.name & ~kHighBit) : std::string();
      for (const DirectoryEntry language : walker.entries(name.offset())) {
        if (language.directory()) continue;  // a fourth level: not a resource
        const auto data = walker.dataEntry(language.offset());
        if (!data) continue;
        const auto bytes = table->map.bytes(data->first, data->second);
        if (!bytes) continue;
        PeResource r;
        r.type = type.name;
        if (name.named())
          r.name = text;
        else
          r.id = name.name;
        r.language = language.name & ~kHighBit;
        r.address = data->first;
        r.data = *bytes;
        out.push_back(std::move(r));
        if (out.size() == kMaxResources) return out;
      }
    }
  }
  return out;
}

core::ByteBuffer iconFileFromResource(core::Bytes resource) {
  core::ByteBuffer out;
  core::ByteReader header(resource, 4);
  const std::uint8_t width = header.u8();  // the low byte of the header's width
  header.skip(9);
  const std::uint16_t bits = header.le16();
  if (!header.ok() || resource.size() > std::numeric_limits<std::uint32_t>::max()) return out;
  out.reserve(22 + resource.size());
  core::appendLE16(out, 0);
  core::appendLE16(out, 1);  // icon
  core::appendLE16(out, 1);  // one entry
  out.push_back(width);
  out.push_back(width);  // height: the same, icons being square
  out.push_back(0);      // colour count
  out.push_back(0);
  core::appendLE16(out, 1);  // planes
  core::appendLE16(out, bits);
  core::appendLE32(out, static_cast<std::uint32_t>(resource.size()));
  core::appendLE32(out, 22);
  out.insert(out.end(), resource.begin(), resource.end());
  return out;
}

core::ByteBuffer bitmapFileFromResource(core::Bytes resource) {
  core::ByteBuffer out;
  core::ByteReader reader(resource);
  const std::uint64_t headerSize = reader.le32();
  unsigned bits = 0;
  std::uint32_t compression = 0, used = 0;
  std::uint64_t tableEntryBytes = 4;
  if (headerSize == 12) {  // OS/2 core header: 3-byte colour entries, no colour count
    reader.skip(6);
    bits = reader.le16();
    tableEntryBytes = 3;
  } else {
    if (headerSize < 16) return out;  // a resource shorter than 4 bytes among them
    // The fields the first 40 bytes of the header hold, which the resource must hold whole.
    core::ByteReader fields(reader.bytes(std::min<std::uint64_t>(headerSize, 40) - 4));
    fields.seek(10);
    bits = fields.le16();
    if (headerSize >= 20) compression = fields.le32();
    fields.seek(28);
    if (headerSize >= 36) used = fields.le32();
  }
  if (!reader.ok()) return out;
  // Bit-field masks follow a 40-byte header; larger headers hold them.
  // In 64 bits: the fields may hold anything up to 2^32 - 1.
  std::uint64_t masks = 0;
  if (headerSize == 40 && compression == 3) masks = 12;
  if (headerSize == 40 && compression == 6) masks = 16;
  std::uint64_t entries = used;
  if (entries == 0 && bits <= 8) entries = std::uint64_t{1} << bits;
  const std::uint64_t pixelOffset = 14 + headerSize + masks + entries * tableEntryBytes;
  const std::uint64_t fileSize = 14 + std::uint64_t{resource.size()};
  if (pixelOffset > std::numeric_limits<std::uint32_t>::max() ||
      fileSize > std::numeric_limits<std::uint32_t>::max())
    return out;

  out.reserve(static_cast<std::size_t>(fileSize));
  out.push_back('B');
  out.push_back('M');
  core::appendLE32(out, static_cast<std::uint32_t>(fileSize));
  core::appendLE32(out, 0);
  core::appendLE32(out, static_cast<std::uint32_t>(pixelOffset));
  out.insert(out.end(), resource.begin(), resource.end());
  return out;
}

core::DecodedFamily decodeExe(core::Bytes file, std::string_view /*path*/) {
  const std::vector<IconGroup> groups = listIconGroups(file);
  core::DecodedFamily family = decodePeResources(readPeResources(file), groups.empty() ? nullptr : &groups.front());
  // A file cut short may still hold every icon, but which ones it lost cannot be told.
  if (const auto table = locateResources(file); table && table->map.cut()) family.damaged = true;
  return family;
}

core::DecodedFamily decodePeResources(const std::vector<PeResource>& resources, const IconGroup* shown) {
  const auto inShown = [shown](const PeResource& r) {
    return !shown || std::any_of(shown->entries.begin(), shown->entries.end(),
                                 [&r](const IconGroupEntry& e) { return r.id == e.iconId; });
  };
  core::DecodedFamily family;
  std::size_t handedOn = 0, decoded = 0;
  for (const PeResource& r : resources) {
    handedOn += r.data.size();
    if (handedOn > kMaxResourceBytes || decoded > kMaxDecodedBytes) break;
    const std::size_t before = family.pictures.size();
    if (r.type == kResourceIcon) {
      const core::ByteBuffer ico = iconFileFromResource(r.data);
      if (!ico.empty()) family.append(decodeIco(ico));
      if (!inShown(r))
        for (std::size_t k = before; k < family.pictures.size(); ++k) family.pictures[k].slot.reset();
    } else if (r.type == kResourceBitmap) {
      const core::ByteBuffer bmp = bitmapFileFromResource(r.data);
      if (bmp.empty()) continue;
      if (auto picture = core::decodeBmp(bmp))
        family.pictures.push_back(core::importedPicture(std::move(*picture)));
      else
        family.damaged = true;
    }
    decoded += pixelBytes(family, before);
  }
  return family;
}

}  // namespace vexilo::win
