// The smallest lossless PNG file of a picture, for --optimize and Options > Smallest Files: the
// fewest bits a pixel that hold every pixel exactly (an indexed palette with tRNS for up to 256
// colours at 1, 2, 4 or 8 bits; grey at the fewest exact bits, with one transparent grey as tRNS
// or with alpha; RGB when opaque, with one transparent colour as tRNS; else RGBA), every filter
// strategy tried with a fast deflate, and the best one compressed again at the strongest level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexilo::core {

// The strong compressor of the chosen rows (libdeflate's level 12 unless measuring).
enum class StrongDeflate { Libdeflate12, Zopfli };

// The file of a picture given as rows of blue, green, red, alpha bytes (straight alpha, `stride`
// bytes apart); empty when the size is zero or the compressor fails.
ByteBuffer encodeSmallestPng(std::span<const std::uint8_t> pixels, int width, int height, std::size_t stride,
                             StrongDeflate strong = StrongDeflate::Libdeflate12);

}  // namespace vexilo::core
