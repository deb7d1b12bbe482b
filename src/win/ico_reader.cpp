#include "win/ico_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "codecs/bmp_codec.h"
#include "core/mask_alpha.h"
#include "codecs/png_codec.h"

namespace vexilo::win {

namespace {

constexpr std::size_t kIcoHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
// Room for a bitmap file header and the data of a 256x256 32-bit entry (40 + 262,144 + 8,192
// bytes) with a full 8-bit colour table besides. Every entry of a size the board takes fits.
constexpr std::size_t kWorkBytes = 272 * 1024;
constexpr std::uint32_t kResolution = 2834;  // pixels a metre, 72 dpi

// Width and height bytes are signed: 0x80 stands for 128, and 0 for 256 in newer files.
int sizeFromByte(std::uint8_t b) {
  return b == 0 ? 256 : std::abs(static_cast<int>(static_cast<std::int8_t>(b)));
}

// The slots an entry of a width goes to: the large 256 slot (its alpha being its mask), or the
// colour and mask pair of the width's class.
struct EntryTarget {
  core::SlotId colour;
  std::optional<core::SlotId> mask;
};
std::optional<EntryTarget> targetOf(int width) {
  if (width == 256) return EntryTarget{core::SlotId::ic256, std::nullopt};
  const core::WidthClass* widthClass = core::widthClassOf(width);
  if (!widthClass) return std::nullopt;
  return EntryTarget{widthClass->colour, core::slotInfo(widthClass->colour).partner};
}

bool knownBitCount(unsigned bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

// Reads one directory entry. Its data go into a zero-filled working buffer at offset 14, behind
// a bitmap file header, so that it holds a BMP file of the XOR bitmap and then the AND mask.
// An entry running past the end of the file, or whose data are shorter than their header
// announces, or which does not decode, gives no picture and marks the family damaged.
// A cursor file (type 2) holds each entry's hotspot where an icon has its planes and bit count.
void readEntry(core::DecodedFamily& family, core::Bytes file, core::Bytes entry, bool cursor) {
  core::ByteReader fields(entry);
  const int w = sizeFromByte(fields.u8());
  const int h = sizeFromByte(fields.u8());
  fields.skip(2);
  const unsigned planes = fields.le16();
  const unsigned directoryBits = fields.le16();
  std::optional<core::Hotspot> hotspot;
  if (cursor) hotspot = core::Hotspot{static_cast<int>(planes), static_cast<int>(directoryBits)};
  const std::uint32_t size = fields.le32();
  const auto found = core::bytesAt(file, fields.le32(), size);
  if (!found) {
    family.damaged = true;
    return;
  }
  const core::Bytes data = *found;
  if (core::isPng(data)) {
    // The picture's own size is trusted over the directory's; its alpha is its mask.
    auto picture = core::decodePng(data);
    if (!picture) {
      family.damaged = true;
      return;
    }
    if (const auto target = targetOf(picture->width()))
      family.offerWithAlphaMask(target->colour, target->mask, std::move(*picture), hotspot);
    return;
  }
  const auto target = targetOf(w);
  if (!target || size > kWorkBytes - kFileHeaderBytes) return;

  std::array<std::uint8_t, kInfoHeaderBytes> header{};
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), header.size()), header.begin());
  const std::uint32_t headerSize = core::readLE32(header.data());
  if (headerSize < kInfoHeaderBytes) return;  // no bitmap information header
  if (static_cast<std::int32_t>(core::readLE32(header.data() + 4)) != w) return;  // not w wide

  // Many writers leave the directory's bit count 0 for indexed entries; the header's own is
  // the one the pixels follow. The directory's (0 meaning 32) serves only when it has none.
  unsigned bits = core::readLE16(header.data() + 14);
  if (!knownBitCount(bits)) {
    bits = cursor ? 0 : directoryBits;
    if (bits == 0) bits = 32;
  }
  const std::uint64_t stride = core::dibRowBytes(static_cast<unsigned>(w), bits);
  const std::uint64_t xorSize = std::uint64_t{static_cast<unsigned>(h)} * stride;
  std::uint64_t tableSize = 0;
  if (bits <= 8) {
    const std::uint64_t used = core::readLE32(header.data() + 32);
    tableSize = (used != 0 ? used : std::uint64_t{1} << bits) * 4;
  }
  const std::uint64_t pixelOffset = kFileHeaderBytes + std::uint64_t{headerSize} + tableSize;
  // The picture read is square: w rows, whatever height the directory gives.
  if (pixelOffset + std::uint64_t{static_cast<unsigned>(w)} * stride > kFileHeaderBytes + data.size()) {
    family.damaged = true;  // the colour bitmap is cut short
    return;
  }
  if (pixelOffset + xorSize > kWorkBytes) return;  // more than any entry of these sizes holds
  const std::size_t fileSize = static_cast<std::size_t>(pixelOffset + xorSize);
  const std::size_t rowBytes = static_cast<std::size_t>(w) / 8;
  const std::size_t maskStride = core::dibRowBytes(static_cast<unsigned>(w), 1);
  const std::size_t maskSize = maskStride * static_cast<std::size_t>(w);
  // Some writers leave out the AND mask of 32-bit entries, whose alpha says it all.
  if (target->mask && bits != 32 &&
      kFileHeaderBytes + data.size() < pixelOffset + static_cast<unsigned>(w) * stride + maskSize) {
    family.damaged = true;  // the AND mask is cut short
    return;
  }
  core::ByteBuffer work(std::min(kWorkBytes, fileSize + maskSize), 0);
  std::copy_n(data.begin(), std::min(data.size(), work.size() - kFileHeaderBytes),
              work.begin() + kFileHeaderBytes);

  // The header describes the square XOR bitmap alone.
  std::uint8_t* info = work.data() + kFileHeaderBytes;
  work[0] = 'B';
  work[1] = 'M';
  core::writeLE32(work.data() + 2, static_cast<std::uint32_t>(fileSize));
  core::writeLE32(work.data() + 10, static_cast<std::uint32_t>(pixelOffset));
  core::writeLE32(info + 8, static_cast<std::uint32_t>(w));
  core::writeLE32(info + 20, 0);
  core::writeLE32(info + 24, kResolution);
  core::writeLE32(info + 28, kResolution);
  auto colour = core::decodeBmp(core::Bytes(work.data(), fileSize));
  if (!colour) {
    family.damaged = true;
    return;
  }

  // The AND mask follows the XOR bitmap, rows bottom-up; its bits are copied unchanged, so
  // 0 (opaque) shows black and 1 (transparent) white.
  core::Bitmap mask(w, w, core::PixelFormat::Bits1, {core::Rgb{0, 0, 0}, core::Rgb{255, 255, 255}});
  for (int y = 0; y < w; ++y) {
    const std::size_t from = fileSize + static_cast<std::size_t>(w - 1 - y) * maskStride;
    if (const auto row = core::bytesAt(work, from, rowBytes))  // past the buffer: zeros
      std::copy(row->begin(), row->end(), mask.row(y).begin());
  }
  if (!target->mask) {
    // The 256 slot has no mask slot: a picture without alpha of its own carries its AND mask
    // as alpha (a mask hiding every pixel says nothing, and is left out).
    const bool anyShown =
        std::any_of(mask.data().begin(), mask.data().end(), [](std::uint8_t b) { return b != 0xFF; });
    if (colour->format() != core::PixelFormat::Bits32 && anyShown) {
      colour->convertTo(core::PixelFormat::Bits32);
      for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x)
          if (mask.index(x, y) != 0) colour->row(y)[static_cast<std::size_t>(x) * 4 + 3] = 0;
    }
    family.offer(target->colour, std::move(*colour), hotspot);
    return;
  }
  // A 32-bit entry's alpha is its mask: the AND mask of most such entries says "all opaque".
  if (core::hasOwnAlpha(*colour)) {
    family.offerWithAlphaMask(target->colour, target->mask, std::move(*colour), hotspot);
    return;
  }
  family.offer(target->colour, std::move(*colour), hotspot);
  family.offer(target->mask, std::move(mask));
}

}  // namespace

core::DecodedFamily decodeIco(core::Bytes file) {
  core::DecodedFamily family;
  core::ByteReader header(file, 2);
  const bool cursor = header.le16() == 2;
  const int count = static_cast<std::int16_t>(header.le16());
  family.damaged = !header.ok();
  if (!header.ok() || count <= 0) return family;
  const std::size_t whole = header.remaining() / kEntryBytes;
  if (whole < static_cast<std::size_t>(count)) family.damaged = true;  // more entries claimed than held
  const std::size_t entries = std::min(whole, static_cast<std::size_t>(count));
  // Entries of a slot's own size first: of two of equal depth the slot keeps the first, and a
  // 24-pixel entry listed before the 32-pixel one would otherwise fill only part of ic32.
  const auto ownSize = [](core::Bytes entry) {
    const int w = sizeFromByte(entry[0]);
    const auto target = targetOf(w);
    return target && core::controlSize(target->colour).width == w;
  };
  for (const bool first : {true, false}) {
    core::ByteReader directory(file, kIcoHeaderBytes);
    for (std::size_t i = 0; i < entries; ++i) {
      const core::Bytes entry = directory.bytes(kEntryBytes);
      if (ownSize(entry) == first) readEntry(family, file, entry, cursor);
    }
  }
  return family;
}

IcoDirectory listIcoEntries(core::Bytes file) {
  IcoDirectory out;
  core::ByteReader header(file, 2);
  out.cursor = header.le16() == 2;
  const std::size_t count = header.le16();
  if (!header.ok()) return out;
  core::ByteReader directory(file, kIcoHeaderBytes);
  for (std::size_t i = 0; i < count && directory.remaining() >= kEntryBytes; ++i) {
    IcoDirectoryEntry entry;
    const auto side = [](std::uint8_t b) { return b == 0 ? 256 : int{b}; };
    entry.width = side(directory.u8());
    entry.height = side(directory.u8());
    entry.colours = directory.u8();
    directory.skip(1);
    entry.planes = directory.le16();
    entry.bitCount = directory.le16();
    const std::uint32_t size = directory.le32();
    entry.data = core::bytesAt(file, directory.le32(), size).value_or(core::Bytes{});
    out.entries.push_back(entry);
  }
  return out;
}

bool hasIcoHeader(core::Bytes file) {
  core::ByteReader header(file);
  const std::uint16_t reserved = header.le16();
  const std::uint16_t type = header.le16();
  header.skip(kIcoHeaderBytes - 4);
  return header.ok() && reserved == 0 && (type == 1 || type == 2);
}

}  // namespace vexilo::win
