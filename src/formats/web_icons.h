// A web site's icons, in one folder to copy to the site's root:
//   favicon.ico            16, 32 and 48 pixels (the sizes browsers pick for tabs and shortcuts);
//   favicon.svg            the SVG drawing's own document, when the board came from one;
//   apple-touch-icon.png   180 pixels, opaque: the picture 160 pixels wide (10 in from every
//                          side) over the background; square, as the system rounds it itself;
//   icon-192.png, icon-512.png            the picture, transparent where it is;
//   icon-512-maskable.png  opaque: the background over the whole square, the picture scaled so
//                          that nothing of it reaches outside the central circle of 0.8 × 512
//                          pixels across, the part every mask shape keeps;
//   site.webmanifest       the name and the PNG icons of an installed web app.
// Each size is made as pictureAtSize makes it (from the slot of that size, the drawing, or
// reduced; never enlarged); a file whose size cannot be made is left out, of the manifest and
// of the <link> lines too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/bitmap.h"
#include "core/icon_set.h"
#include "formats/file_formats.h"

namespace vexilo::formats {

class SvgDrawing;

// The files of the folder `dir`, the manifest naming the app `name`; the background's alpha is
// ignored (the icons it is under are opaque). The note holds the HTML <link> lines of the files
// made, one a line. Refused (message 7102) when no file but the manifest could be made.
Encoded webIconFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                     core::Bgra background, SvgDrawing* drawing);

}  // namespace vexilo::formats
