// Element data that tell their own coding (PNG, JPEG 2000, ARGB planes): whatever decodes stays
// within the embedded-picture limits, goes to the slots of its own size and comes back the same
// from the PNG writer, and a PNG that the plain reader reads is read by libpng alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codecs/png_codec.h"
#include "codecs/png_plain_reader.h"
#include "core/slots.h"
#include "mac/icon_elements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::Bytes bytes(data, size);
  // ARGB planes carry no size: the input's length picks one of the element sizes.
  static constexpr int kSides[] = {16, 32, 48, 64, 128, 256, 512};
  if (const auto plain = core::readPlainPng(bytes, false); plain && plain != core::decodePngThroughLibpng(bytes, false))
    std::abort();
  auto picture = mac::decodeEncodedPicture(bytes, kSides[size % 7]).picture;
  if (!picture) return 0;
  const int w = picture->width(), h = picture->height();
  if (w < 1 || h < 1 || w > 1024 || h > 1024 || picture->format() != core::PixelFormat::Bits32) std::abort();
  if (const auto png = core::encodePng(*picture); !png || core::decodePng(*png) != *picture) std::abort();
  core::DecodedFamily family;
  mac::offerDecodedPicture(family, std::move(*picture));
  for (const core::DecodedPicture& p : family.pictures)
    if (p.slot && (p.bitmap.width() != w || core::controlSize(*p.slot).width != w)) std::abort();
  return 0;
}
