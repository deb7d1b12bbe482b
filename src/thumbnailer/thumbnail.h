// The picture a file manager shows for an icon file: of the family a file holds, the smallest
// picture at least as large as the size asked, else the largest, reduced to that size.
#pragma once

#include <string>
#include <variant>

#include "core/bitmap.h"
#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::thumbnailer {

// The picture for the file at `path`, its longer side at most `size` pixels; else the message
// saying why there is none (kDamagedFile for a file not read whole, kNoPictureRead for one of no
// picture, or the reason the file could not be opened). An executable shows its first icon group
// (the one Windows shows), a cursor its first frame, a layered icon its default appearance.
std::variant<core::Bitmap, core::DecodedMessage> thumbnail(const std::string& path, int size);

// An icns family whose coded elements (PNG, JPEG 2000: the costly ones) are only the one chosen
// for `size` as above, by the elements' nominal sizes (none when a classic colour element fits as
// well), and without the dark appearance; the classic elements are kept, they decode fast. A family whose elements do not tile it exactly is
// returned as it is, for the reader to say it is damaged.
core::ByteBuffer icnsForSize(core::Bytes file, int size);

}  // namespace vexilo::thumbnailer
