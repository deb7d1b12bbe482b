#include "codecs/coded_picture_size.h"

#include <algorithm>

#include "codecs/jpeg2000_codec.h"
#include "codecs/png_codec.h"

namespace vexilo::core {

namespace {

std::optional<CodedSize> sizeOf(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > kMaxEmbeddedSide || height > kMaxEmbeddedSide) return std::nullopt;
  return CodedSize{static_cast<int>(width), static_cast<int>(height)};
}

// A codestream: SOC, then SIZ with Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz; the picture spans
// [XOsiz, Xsiz) x [YOsiz, Ysiz).
std::optional<CodedSize> codestreamSize(Bytes c) {
  if (c.size() < 24 || readBE16(c.data()) != 0xFF4F || readBE16(c.data() + 2) != 0xFF51) return std::nullopt;
  const std::uint32_t x1 = readBE32(c.data() + 8), y1 = readBE32(c.data() + 12);
  const std::uint32_t x0 = readBE32(c.data() + 16), y0 = readBE32(c.data() + 20);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return sizeOf(x1 - x0, y1 - y0);
}

// The top-level boxes of a JP2 file, up to the codestream box.
std::optional<CodedSize> jp2Size(Bytes data) {
  std::size_t pos = 0;
  while (inRange(data.size(), pos, 8)) {
    std::uint64_t length = readBE32(data.data() + pos);
    std::size_t header = 8;
    if (length == 1) {  // a 64-bit length follows the type
      if (!inRange(data.size(), pos, 16)) return std::nullopt;
      length = (std::uint64_t{readBE32(data.data() + pos + 8)} << 32) | readBE32(data.data() + pos + 12);
      header = 16;
    } else if (length == 0) {  // to the end of the file
      length = data.size() - pos;
    }
    if (length < header || length > data.size() - pos) length = data.size() - pos;
    if (std::equal(data.begin() + pos + 4, data.begin() + pos + 8, "jp2c"))
      return codestreamSize(data.subspan(pos + header, length - std::min<std::uint64_t>(length, header)));
    pos += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CodedSize> codedPictureSize(Bytes data) {
  if (isPng(data)) {
    // Signature, then the IHDR chunk: length, type, width, height.
    if (data.size() < 24 || !std::equal(data.begin() + 12, data.begin() + 16, "IHDR")) return std::nullopt;
    return sizeOf(readBE32(data.data() + 16), readBE32(data.data() + 20));
  }
  if (!isJpeg2000(data)) return std::nullopt;
  if (const auto size = codestreamSize(data)) return size;
  return jp2Size(data);
}

}  // namespace vexilo::core
