// X11 cursor files (Xcursor): a table of contents, then image chunks, each a nominal size, a
// picture of premultiplied ARGB pixels, its hotspot and the delay of an animation frame.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/bytes.h"
#include "flows/decoded_family.h"
#include "core/icon_set.h"
#include "formats/file_formats.h"
#include "formats/svg_reader.h"

namespace vexilo::formats {

struct CursorImage {
  int nominal = 0;    // the size the cursor theme asks for; the picture may differ
  core::Bitmap picture;  // 32 bits, alpha not premultiplied
  int hotX = 0;
  int hotY = 0;
  std::uint32_t delay = 0;  // milliseconds before the next frame
};

// Whether the bytes begin as an Xcursor file.
bool isXcursor(core::Bytes bytes);

// The images in the order of the table of contents; nothing when the header is no Xcursor
// header. `damaged` is set when a chunk the table names is out of the file or inconsistent
// (such chunks are left out).
struct XcursorReading {
  std::vector<CursorImage> images;
  bool damaged = false;
};
XcursorReading readXcursorImages(core::Bytes bytes);

// The family of an Xcursor file: the first frame of each nominal size offered to the slots of
// its width (pictures of a slot's size first), every other frame to the pasteboards.
core::DecodedFamily decodeXcursor(core::Bytes bytes);

// An Xcursor file holding the images in the order given, one table entry each.
core::ByteBuffer encodeXcursor(const std::vector<CursorImage>& images);

// The sizes a cursor theme asks for, besides those of the board.
inline constexpr std::array<int, 4> kCursorSizes = {24, 32, 48, 64};

// The family as cursor images, one per nominal size, ascending: every square size the board
// holds and those of kCursorSizes, each made as the icon theme sizes are (the slot's picture,
// else the drawing, else reduced from the next larger picture); each hotspot that of
// hotspotAtSize, the top-left corner for none.
std::vector<CursorImage> cursorImagesOf(const core::IconSet& board, SvgDrawing* drawing);

// A cursor theme folder's files: DIR/cursors/NAME, the file --xcursor writes, and DIR/index.theme
// ("[Icon Theme]", Name=NAME) where the folder has none; an index.theme already there describes
// the theme the cursor joins and is left as it is. Nothing to write is refused.
Encoded xcursorThemeFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                          SvgDrawing* drawing);

}  // namespace vexilo::formats
