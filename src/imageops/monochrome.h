// The tinted look of an icon made from its colour one: every colour turned to its grey.
#pragma once

#include "core/bitmap.h"
#include "core/icon_set.h"

namespace vexilo::imageops {

// Rec. 709 luminance of an sRGB colour (0.2126 R + 0.7152 G + 0.0722 B, on the coded values),
// rounded.
std::uint8_t luminance709(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The picture with each pixel's colour replaced by the grey of its luminance, alpha kept; an
// indexed picture keeps its format, each pixel the palette's colour nearest that grey.
core::Bitmap monochromeFromLuminance(const core::Bitmap& picture);

// Every picture of the board turned so (the palette images left as they are), its source picture
// too; the dark family dropped.
void monochromeBoard(core::IconSet& board);

}  // namespace vexilo::imageops
