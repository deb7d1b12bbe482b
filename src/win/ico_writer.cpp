#include "win/ico_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/bmp_codec.h"
#include "core/mask_alpha.h"
#include "codecs/png_codec.h"

namespace vexilo::win {

namespace {

using core::SlotId;

constexpr std::size_t kIcoHeaderBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::uint32_t kInfoHeaderBytes = 40;

// One entry: its size (256 written as 0 in the directory's bytes) and its data.
struct Entry {
  int width;
  int height;
  core::ByteBuffer data;
};

void appendHeader(core::ByteBuffer& out, std::size_t count) {
  core::appendLE16(out, 0);
  core::appendLE16(out, 1);  // icon
  core::appendLE16(out, static_cast<std::uint16_t>(count));
}

void appendEntry(core::ByteBuffer& out, const Entry& e, std::size_t offset) {
  out.push_back(static_cast<std::uint8_t>(e.width));  // 128 becomes 0x80, 256 0
  out.push_back(static_cast<std::uint8_t>(e.height));
  out.push_back(0);  // colour count: not indexed
  out.push_back(0);
  core::appendLE16(out, 1);   // planes
  core::appendLE16(out, 32);  // bit count
  core::appendLE32(out, static_cast<std::uint32_t>(e.data.size()));
  core::appendLE32(out, static_cast<std::uint32_t>(offset));
}

// The entry of a 32-bit picture: 256 pixels as a PNG file, as newer systems store that size (as
// a bitmap should the encoder fail); the others as an information header, the XOR rows bottom
// row first (4 bytes a pixel, so the rows need no padding) and the AND mask, bottom row first,
// rows of width/8 bytes padded to a multiple of 4, leftmost pixel in the high bit. Its bit is set
// where alpha is 0, so that readers which go by the mask alone see the same shape; a picture
// whose alpha is all 0 is shown opaque, and its mask stays clear. When the smallest files are
// asked for, pictures of 48 pixels and more are PNG files where that is shorter (Windows reads
// PNG entries of any size since Vista).
Entry entryOf(const core::Bitmap& pixels) {
  Entry e{pixels.width(), pixels.height(), {}};
  std::optional<core::ByteBuffer> png;
  if (e.width == 256 || (e.width >= 48 && e.height >= 48 && core::pngEffort() == core::PngEffort::Smallest))
    png = core::encodeShownPng(pixels);
  if (png && e.width == 256) {
    e.data = std::move(*png);
    return e;
  }
  const std::size_t andStride = core::dibRowBytes(static_cast<std::size_t>(e.width), 1);
  const std::size_t andSize = andStride * static_cast<std::size_t>(e.height);
  const std::size_t xorSize = pixels.data().size();
  core::ByteBuffer& out = e.data;
  out.reserve(kInfoHeaderBytes + xorSize + andSize);
  core::appendLE32(out, kInfoHeaderBytes);
  core::appendLE32(out, static_cast<std::uint32_t>(e.width));
  core::appendLE32(out, static_cast<std::uint32_t>(2 * e.height));  // XOR and AND bitmaps
  core::appendLE16(out, 1);
  core::appendLE16(out, 32);
  core::appendLE32(out, 0);  // uncompressed
  core::appendLE32(out, static_cast<std::uint32_t>(xorSize + andSize));
  for (int i = 0; i < 4; ++i) core::appendLE32(out, 0);  // resolutions, colours used, important
  for (int y = e.height; y-- > 0;) {
    const auto row = pixels.row(y);
    out.insert(out.end(), row.begin(), row.end());
  }
  const std::size_t andStart = out.size();
  out.resize(out.size() + andSize, 0);
  if (!pixels.alphaAllZero())
    for (int y = 0; y < e.height; ++y) {
      std::uint8_t* andRow = out.data() + andStart + static_cast<std::size_t>(e.height - 1 - y) * andStride;
      const auto row = pixels.row(y);
      for (int x = 0; x < e.width; ++x)
        if (row[static_cast<std::size_t>(x) * 4 + 3] == 0)
          andRow[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  if (png && png->size() < out.size()) e.data = std::move(*png);
  return e;
}

// The pictures of slots as their entries hold them: a colour picture without alpha of its own
// takes its mask's.
core::ByteBuffer writeEntries(const core::IconSet& board, const std::vector<SlotId>& slots) {
  std::vector<core::Bitmap> pictures;
  for (SlotId id : slots) pictures.push_back(core::pictureWithMaskAlpha(board, id));
  return writeIcoPictures(pictures);
}

}  // namespace

core::ByteBuffer writeIcoPictures(std::span<const core::Bitmap> pictures) {
  std::vector<Entry> entries;
  for (const core::Bitmap& pixels : pictures) entries.push_back(entryOf(pixels));
  core::ByteBuffer out;
  appendHeader(out, entries.size());
  std::size_t offset = kIcoHeaderBytes + kEntryBytes * entries.size();
  for (const Entry& e : entries) {
    appendEntry(out, e, offset);
    offset += e.data.size();
  }
  for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

std::optional<core::ByteBuffer> writeIcoImage(const core::IconSet& board, SlotId slot) {
  if (!hasIcoSize(slot)) return std::nullopt;
  return writeEntries(board, {slot});
}

std::vector<SlotId> icoFamilySlots(const core::IconSet& board) {
  constexpr std::array<SlotId, 5> kOrder = {SlotId::ic16, SlotId::ic32, SlotId::ic48,
                                            SlotId::ic128, SlotId::ic256};
  std::vector<SlotId> filled;
  for (SlotId id : kOrder)
    if (board.slot(id).filled()) filled.push_back(id);
  return filled;
}

core::ByteBuffer writeIcoFamily(const core::IconSet& board) { return writeEntries(board, icoFamilySlots(board)); }

void widenIcoSlots(core::IconSet& board, std::span<const SlotId> slots) {
  for (SlotId id : slots)
    if (auto& picture = board.slot(id).picture; picture && hasIcoSize(id)) picture->convertTo(core::PixelFormat::Bits32);
}

core::ByteBuffer cursorFromIco(core::ByteBuffer ico, std::span<const std::optional<core::Hotspot>> hotspots) {
  if (ico.size() < kIcoHeaderBytes) return ico;
  core::writeLE16(ico.data() + 2, 2);
  const std::size_t count = core::readLE16(ico.data() + 4);
  for (std::size_t i = 0; i < count && kIcoHeaderBytes + kEntryBytes * (i + 1) <= ico.size(); ++i) {
    std::uint8_t* entry = ico.data() + kIcoHeaderBytes + kEntryBytes * i;
    const core::Hotspot hotspot = i < hotspots.size() && hotspots[i] ? *hotspots[i] : core::Hotspot{};
    core::writeLE16(entry + 4, static_cast<std::uint16_t>(hotspot.x));
    core::writeLE16(entry + 6, static_cast<std::uint16_t>(hotspot.y));
  }
  return ico;
}

// Icon entries are at most 256 pixels a side: the directory stores one byte of each.
bool hasIcoSize(SlotId slot) {
  const core::SlotKind kind = core::slotInfo(slot).kind;
  return kind != core::SlotKind::Pasteboard && kind != core::SlotKind::Palette &&
         core::controlSize(slot).width <= 256;
}

std::size_t icoEntryCount(core::Bytes ico) {
  return ico.size() < kIcoHeaderBytes ? 0 : core::readLE16(ico.data() + 4);
}

}  // namespace vexilo::win
