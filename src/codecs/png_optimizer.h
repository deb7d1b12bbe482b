// The smallest lossless PNG file of a picture, for --optimize and Options > Smallest Files: the
// fewest bits a pixel that hold every pixel exactly (an indexed palette with tRNS for up to 256
// colours at 1, 2, 4 or 8 bits; grey at the fewest exact bits, with one transparent grey as tRNS
// or with alpha; RGB when opaque, with one transparent colour as tRNS; else RGBA), every filter
// strategy tried with a fast deflate, and the best one compressed again at a strong level.
//
// The strong level, measured on a 1024-pixel picture (CPU time; optipng -o2: 681,678 bytes in
// 1.16 s, zopflipng: 670,114 bytes): libdeflate's level 11, 670,073 bytes in 0.5 s; its level
// 12, 668,733 bytes in 0.75 s; zopfli, 665,366 bytes in 23 s. Level 11 is the default: a quarter
// of a percent larger than 12, and the only one twice as fast as optipng -o2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexilo::core {

// The strong compressor of the chosen rows (the others for measuring).
enum class StrongDeflate { Libdeflate11, Libdeflate12, Zopfli };

// The file of a picture given as rows of blue, green, red, alpha bytes (straight alpha, `stride`
// bytes apart); empty when the size is zero or the compressor fails.
ByteBuffer encodeSmallestPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                             StrongDeflate strong = StrongDeflate::Libdeflate11);

}  // namespace vexilo::core
