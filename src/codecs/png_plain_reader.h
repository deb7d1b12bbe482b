// A fast reader for the PNG files icons nearly always are: 8-bit RGBA or RGB, not interlaced,
// without gamma, transparency or palette chunks. It inflates with libdeflate (some three times faster
// than zlib) and takes nothing on trust: any other file, and any file it finds the least fault
// with (a CRC, the zlib stream, a filter byte, a chunk too long for libpng), is left to libpng,
// which then reads it or finds it damaged as it always did.
#pragma once

#include <optional>

#include "core/bitmap.h"
#include "core/bytes.h"

namespace vexilo::core {

// The picture of such a file (blue, green, red, straight alpha; opaque for RGB), exactly as
// libpng gives it; nothing when the file is of another kind, flawed, or beyond the size limits
// of decodePng (`wholeFile` as there).
std::optional<Bitmap> readPlainPng(Bytes data, bool wholeFile);

}  // namespace vexilo::core
