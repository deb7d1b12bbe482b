// PNG pictures: decoding into 32-bit pictures (blue, green, red, straight alpha), plain files by
// png_plain_reader and the rest by libpng, and encoding any picture as 8-bit RGBA through the
// fast writer of png_encoder, or as its smallest file through png_optimizer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/bytes.h"

namespace vexilo::core {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The largest side and the most decoded bytes an embedded picture may claim: its header is
// checked against them before anything is allocated.
inline constexpr int kMaxEmbeddedSide = 1024;
inline constexpr std::size_t kMaxEmbeddedBytes = std::size_t{64} << 20;
bool embeddedSizeAllowed(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel);

bool isPng(Bytes data);

// The size a PNG file's header declares when decodePng refuses the file for that size alone
// (beyond Bitmap::sizeAllowed for a whole file, the limits above for an embedded picture);
// nothing for any other file.
struct DeclaredSize {
  std::int64_t width = 0, height = 0;
};
std::optional<DeclaredSize> pngRefusedSize(Bytes data, bool wholeFile = false);

// The picture of a PNG file held in `data`, or nothing when it is damaged, is larger than the
// limits above, or does not begin with the signature. Never reads outside `data`. A file
// imported on its own (`wholeFile`) may be as large as any picture (Bitmap::sizeAllowed).
// Colours tagged by an ICC profile (iCCP), or by chromaticities other than sRGB's with a gamma,
// are converted into sRGB (colour_profile.h); an sRGB chunk leaves them as stored. The
// description of a profile converted from goes to `profileName`.
std::optional<Bitmap> decodePng(Bytes data, bool wholeFile = false, std::string* profileName = nullptr);

// The same through libpng alone, never the faster reader of plain files (png_plain_reader.h),
// whose pictures must equal these.
std::optional<Bitmap> decodePngThroughLibpng(Bytes data, bool wholeFile = false);

// How hard the PNG writers below work, for the whole process: Fast (the default) writes 8-bit RGBA
// at memory speed (png_encoder.h); Smallest writes the smallest lossless file (png_optimizer.h),
// tens of times slower. Set once by --optimize or Options > Smallest Files, and read by every
// writer of PNG files and elements, so that none of them takes a parameter for it.
enum class PngEffort { Fast, Smallest };
void setPngEffort(PngEffort effort);
PngEffort pngEffort();

// A PNG file (8-bit RGBA, or the smallest under PngEffort::Smallest; marked sRGB unless
// setPngSrgbChunk turned that off) of a 32-bit copy of the picture, colour and alpha as they are
// stored; nothing when the encoder fails.
std::optional<ByteBuffer> encodePng(const Bitmap& picture);

// The same for a picture handed to other programs: a 32-bit picture whose alpha bytes are all 0
// (one that never had alpha, which the board shows opaque) is written opaque.
std::optional<ByteBuffer> encodeShownPng(const Bitmap& picture);

}  // namespace vexilo::core
