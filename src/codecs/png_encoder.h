// A fast PNG writer: 8-bit RGBA, one filter chosen per row, the rows compressed by deflateFast
// (igzip's level 1). Its files are some 10 % larger than libpng's at zlib's level 6 and written about
// 35 times as fast (a 1024-pixel picture in about 9 ms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexilo::core {

// Whether the files written mark their colours as sRGB with an sRGB chunk (perceptual intent,
// 13 bytes): on unless turned off for the whole process, where the smallest file matters.
void setPngSrgbChunk(bool on);
bool pngSrgbChunk();

// The PNG file of a picture given as rows of blue, green, red, alpha bytes (`stride` bytes
// apart), with an sRGB chunk when `srgbChunk`; empty when the size is zero or the compressor
// fails.
ByteBuffer encodeBgraPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                         bool srgbChunk = pngSrgbChunk());

// A chunk appended to `out`: its length, type, data, and the CRC of type and data.
void appendPngChunk(ByteBuffer& out, const char (&type)[5], Bytes data);

}  // namespace vexilo::core
