// A fast PNG writer: 8-bit RGBA, one filter chosen per row, the rows compressed by libdeflate.
// Its files are a little larger than zlib's at level 6 and written several times faster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexilo::core {

// The PNG file of a picture given as rows of blue, green, red, alpha bytes (`stride` bytes
// apart); empty when the size is zero or the compressor cannot be had. `level` is libdeflate's
// (1 fastest .. 12 smallest).
inline constexpr int kDefaultPngLevel = 1;

ByteBuffer encodeBgraPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                         int level = kDefaultPngLevel);

}  // namespace vexilo::core
