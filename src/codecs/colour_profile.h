// Colour profiles through Little CMS: a picture tagged with an ICC profile, or with PNG's
// chromaticities and gamma, is converted into sRGB (perceptual intent; matrix profiles, which
// have no perceptual table, keep colours inside the sRGB gamut as they are). Alpha stays as it
// is: colour is converted straight, never premultiplied.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/bytes.h"

namespace vexilo::core {

// A larger profile is not read: no honest one comes near it.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

// Converts a 32-bit picture (blue, green, red, straight alpha) from the ICC profile `profile`
// into sRGB, in place; a grey source (`grey`: its three colour bytes equal) takes a grey profile,
// any other an RGB one. Returns the profile's description ("Display P3"), empty when it has
// none. Nothing, and the picture untouched, when the profile is larger than the limit, is
// damaged, is of another colour space, or Little CMS refuses it.
std::optional<std::string> convertProfileToSrgb(Bitmap& picture, Bytes profile, bool grey = false);

// PNG's cHRM and gAMA: white point and red, green, blue primaries as x, y pairs, and the file's
// gamma (0.45455 for a picture stored for a 2.2 display).
struct Chromaticities {
  double white[2], red[2], green[2], blue[2];
};

// Whether the chromaticities are sRGB's, within the five-digit rounding of a cHRM chunk.
bool isSrgbChromaticities(const Chromaticities& c);

// Converts a 32-bit picture stored in those primaries and gamma into sRGB's primaries at gamma
// 2.2, the display the rest of PNG's gamma handling assumes; false (the picture untouched) when
// they describe no usable colour space.
bool convertChromaticitiesToSrgb(Bitmap& picture, const Chromaticities& c, double fileGamma);

// The profile inside a zlib stream (PNG's iCCP), inflated; nothing when the stream is damaged or
// inflates beyond kMaxProfileBytes.
std::optional<ByteBuffer> inflateProfile(Bytes zlibStream);

}  // namespace vexilo::core
