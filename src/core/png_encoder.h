// A fast PNG writer: 8-bit RGBA, one filter chosen per row, the rows compressed by libdeflate.
// At libdeflate's level 1 its files are some 5-10 % larger than libpng's at zlib's level 6 and
// written in a fifteenth of the time (a 1024-pixel picture in about 20 ms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexilo::core {

inline constexpr int kDefaultPngLevel = 1;

// The PNG file of a picture given as rows of blue, green, red, alpha bytes (`stride` bytes
// apart); empty when the size is zero or the compressor cannot be had. `level` is libdeflate's
// (1 fastest .. 12 smallest).
ByteBuffer encodeBgraPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                         int level = kDefaultPngLevel);

}  // namespace vexilo::core
