// JPEG 2000 pictures through OpenJPEG, decoding only: a JP2 file (its signature box first) or a
// bare codestream, into a 32-bit picture (blue, green, red, straight alpha).
#pragma once

#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/bytes.h"

namespace vexilo::core {

// Whether the data begin with a JP2 signature box or a codestream's SOC and SIZ markers.
bool isJpeg2000(Bytes data);

// The picture, or nothing when the data are damaged, are not JPEG 2000, claim more than
// 1024 pixels a side or 64 MiB of pixels, or have components this program cannot show (other
// than grey, grey and alpha, RGB or RGBA at full resolution). Never reads outside `data`. A
// picture with an ICC profile (a colr box of method 2) is converted into sRGB, the profile's
// description going to `profileName`; one Little CMS refuses leaves the picture as stored.
std::optional<Bitmap> decodeJpeg2000(Bytes data, std::string* profileName = nullptr);

// For the whole process: pictures are decoded at the lowest resolution level the codestream
// holds whose longer side is still at least `side` pixels (each level halves it), which skips
// most of the work; 0 (the default): at full resolution. For a program that only shows a
// reduced picture.
void setJpeg2000MinimumSide(int side);

}  // namespace vexilo::core
