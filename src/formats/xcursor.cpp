/*
 * Reads and writes X cursor files: a 16-byte header, then a table of entries, each giving a type,
 * a nominal size and the position of a chunk of premultiplied 32-bit pixels. readXcursorImages
 * walks the table and reads each image chunk through readImage, marking the reading damaged for
 * any entry or chunk that fails but carrying on past it. decodeXcursor offers what was read to the
 * board's slots. encodeXcursor writes the same layout back, with the table right after the header
 * and the chunks in table order. cursorImagesOf and xcursorThemeFiles build the images from a
 * board and save them as one cursor inside a theme folder.
 */
#include "formats/xcursor.h"

#include <algorithm>

#include "core/slots.h"
#include "formats/sized_family.h"

namespace vexilo::formats {

namespace {

constexpr std::uint32_t kMagic = 0x72756358;  // "Xcur" read little-endian
constexpr std::uint32_t kFileHeaderBytes = 16;
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kImageType = 0xFFFD0002;
constexpr std::uint32_t kImageHeaderBytes = 36;
constexpr std::uint32_t kImageVersion = 1;
// Widths and heights above this are refused by readImage.
constexpr std::uint32_t kMaxSide = 0x7FFF;

// Straight alpha from premultiplied: each colour divided by the alpha, rounded, at most 255.
// Rounded both ways (the menu's premultiplication truncates), so that a file read and written
// again is the same byte for byte.
core::Bgra straight(std::uint32_t argb) {
  // Example: alpha 128 with a stored colour of 64 gives (64 × 255 + 64) / 128 = 128, which
  // premultiplied turns back into 64.
  const std::uint32_t a = argb >> 24;
  const auto channel = [&](int shift) {
    const std::uint32_t c = (argb >> shift) & 0xFF;
    if (a == 0) return std::uint8_t{0};
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {channel(0), channel(8), channel(16), static_cast<std::uint8_t>(a)};
}

std::uint32_t premultiplied(core::Bgra c) {
  // Rounds to nearest: 128 at alpha 128 gives (16384 + 127) / 255 = 64.
  const auto channel = [&](std::uint8_t v) { return (std::uint32_t{v} * c.alpha + 127) / 255; };
  return std::uint32_t{c.alpha} << 24 | channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// One image chunk at `position`, its header matching the table's subtype; nothing when it does not.
std::optional<CursorImage> readImage(core::Bytes bytes, std::uint32_t position, std::uint32_t nominal) {
  core::ByteReader in(bytes, position);
  const std::uint32_t headerBytes = in.le32(), type = in.le32(), subtype = in.le32(), version = in.le32();
  const std::uint32_t width = in.le32(), height = in.le32(), hotX = in.le32(), hotY = in.le32(), delay = in.le32();
  // The hotspot may equal the width or height, so it can sit on the far edge; the chunk's subtype
  // must repeat the nominal size from the table entry that points at it.
  if (!in.ok() || headerBytes != kImageHeaderBytes || type != kImageType || subtype != nominal ||
      version != kImageVersion || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      hotX > width || hotY > height)
    return std::nullopt;
  // Checked against what remains before anything is allocated.
  if (std::uint64_t{width} * height * 4 > in.remaining()) return std::nullopt;
  CursorImage image;
  image.nominal = static_cast<int>(nominal);
  image.hotX = static_cast<int>(hotX);
  image.hotY = static_cast<int>(hotY);
  image.delay = delay;
  // The pixels follow the header row by row, one little-endian word each.
  image.picture = core::Bitmap(static_cast<int>(width), static_cast<int>(height), core::PixelFormat::Bits32);
  for (int y = 0; y < image.picture.height(); ++y)
    for (int x = 0; x < image.picture.width(); ++x) image.picture.setPixel(x, y, straight(in.le32()));
  return image;
}

}  // namespace

bool isXcursor(core::Bytes bytes) { return bytes.size() >= 4 && core::readLE32(bytes.data()) == kMagic; }

XcursorReading readXcursorImages(core::Bytes bytes) {
  XcursorReading reading;
  core::ByteReader in(bytes);
  // All four header words are read before any check; in.ok() then covers a file too short to hold
  // them.
  const std::uint32_t magic = in.le32(), headerBytes = in.le32();
  in.le32();  // the version: any is read
  const std::uint32_t entries = in.le32();
  // A wrong magic is not damage: the result is simply empty and undamaged.
  if (magic != kMagic) return reading;
  // Each table entry is read as it comes: a count beyond the file is damage, not an allocation.
  if (!in.ok() || headerBytes < kFileHeaderBytes || !in.seek(headerBytes)) {
    reading.damaged = true;
    return reading;
  }
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t type = in.le32(), subtype = in.le32(), position = in.le32();
    if (!in.ok()) {
      reading.damaged = true;
      break;
    }
    if (type != kImageType) continue;  // comments and chunks of later versions
    // The position is not checked against the table; a chunk that cannot be read marks the reading
    // damaged but leaves the images already found.
    if (auto image = readImage(bytes, position, subtype))
      reading.images.push_back(std::move(*image));
    else
      reading.damaged = true;
  }
  return reading;
}

core::DecodedFamily decodeXcursor(core::Bytes bytes) {
  XcursorReading reading = readXcursorImages(bytes);
  core::DecodedFamily family;
  family.damaged = reading.damaged;
  std::vector<const CursorImage*> firsts, others;
  for (const CursorImage& image : reading.images) {
    // The first image of each nominal size goes to firsts; later images of a size already seen go
    // to others and are offered to no slot.
    const bool seen = std::any_of(firsts.begin(), firsts.end(), [&](const CursorImage* f) { return f->nominal == image.nominal; });
    (seen ? others : firsts).push_back(&image);
  }
  // A slot keeps the first of equal depths: pictures of the slot's own size go first.
  const auto target = [](const core::Bitmap& p) -> std::optional<core::SlotId> {
    // A 256-pixel square goes straight to ic256; any other picture goes by its width class, and
    // none is chosen when it is taller than wide.
    if (p.width() == 256 && p.height() == 256) return core::SlotId::ic256;
    const core::WidthClass* widthClass = core::widthClassOf(p.width());
    if (!widthClass || p.height() > p.width()) return std::nullopt;
    return widthClass->colour;
  };
  const auto fits = [&](const CursorImage* i) {
    const auto slot = target(i->picture);
    // Exact fit: the slot's control width equals the picture's width and the picture is square.
    return slot && core::controlSize(*slot).width == i->picture.width() && i->picture.height() == i->picture.width();
  };
  // The partition is stable, so file order is kept inside the exact fits and inside the rest.
  std::stable_partition(firsts.begin(), firsts.end(), fits);
  for (const CursorImage* image : firsts) {
    const auto colour = target(image->picture);
    std::optional<core::SlotId> mask;
    // A mask slot is named only when the colour slot's partner is a different slot.
    if (colour && core::slotInfo(*colour).partner != *colour) mask = core::slotInfo(*colour).partner;
    if (colour)
      family.offerWithAlphaMask(colour, mask, image->picture, core::Hotspot{image->hotX, image->hotY});
    else
      family.offer(std::nullopt, image->picture);
  }
  for (const CursorImage* image : others) family.offer(std::nullopt, image->picture);
  return family;
}

core::ByteBuffer encodeXcursor(const std::vector<CursorImage>& images) {
  core::ByteBuffer out;
  const auto le32 = [&out](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  le32(kMagic);
  le32(kFileHeaderBytes);
  le32(kVersion);
  le32(static_cast<std::uint32_t>(images.size()));
  // The first chunk follows the table: with two images it starts at 16 + 24 = 40, and a 32 × 32
  // chunk takes 36 + 4096 bytes, so the next starts at 4172.
  std::uint32_t position = kFileHeaderBytes + 12 * static_cast<std::uint32_t>(images.size());
  for (const CursorImage& image : images) {
    le32(kImageType);
    le32(static_cast<std::uint32_t>(image.nominal));
    le32(position);
    // Positions must be worked out in the same order as the chunks are written below.
    position += kImageHeaderBytes + 4 * static_cast<std::uint32_t>(image.picture.width() * image.picture.height());
  }
  for (const CursorImage& image : images) {
    const core::Bitmap& p = image.picture;
    for (std::uint32_t v : {kImageHeaderBytes, kImageType, static_cast<std::uint32_t>(image.nominal), kImageVersion,
                            static_cast<std::uint32_t>(p.width()), static_cast<std::uint32_t>(p.height()),
                            static_cast<std::uint32_t>(image.hotX), static_cast<std::uint32_t>(image.hotY), image.delay})
      le32(v);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) le32(premultiplied(p.pixel(x, y)));
  }
  return out;
}

std::vector<CursorImage> cursorImagesOf(const core::IconSet& board, SvgDrawing* drawing) {
  // The fixed cursor sizes are merged with the side of every filled square slot, then sorted with
  // duplicates removed, so each size is written once and from smallest to largest.
  std::vector<int> sizes(kCursorSizes.begin(), kCursorSizes.end());
  for (core::SlotId id : core::kSquareColourSlots)
    if (board.slot(id).holdsPicture()) sizes.push_back(core::controlSize(id).width);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<CursorImage> images;
  for (int side : sizes)
    if (auto picture = pictureAtSize(board, side, drawing)) {
      // A size with no hotspot gets a default-constructed Hotspot.
      const core::Hotspot hotspot = hotspotAtSize(board, side).value_or(core::Hotspot{});
      images.push_back({side, std::move(*picture), hotspot.x, hotspot.y, 0});
    }
  return images;
}

Encoded xcursorThemeFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                          SvgDrawing* drawing) {
  const std::vector<CursorImage> images = cursorImagesOf(board, drawing);
  // Refused when pictureAtSize could make none of the sizes.
  if (images.empty()) return Encoded::refused(7102);
  Encoded encoded = Encoded::file((dir / "cursors" / std::string(name)).string(), encodeXcursor(images));
  const std::filesystem::path index = dir / "index.theme";
  std::error_code ec;
  // symlink_status looks at the link itself, so any link at this path, even one pointing nowhere,
  // keeps the index from being written over.
  if (!std::filesystem::exists(std::filesystem::symlink_status(index, ec))) {
    const std::string theme = "[Icon Theme]\nName=" + std::string(name) + "\n";
    encoded.files.push_back({index.string(), core::ByteBuffer(theme.begin(), theme.end())});
  }
  return encoded;
}

}  // namespace vexilo::formats
