// The picture a file manager shows for an icon file: of the family a file holds, the smallest
// picture at least as large as the size asked, else the largest, reduced to that size.
#pragma once

#include <string>
#include <variant>

#include "core/bitmap.h"
#include "flows/decoded_family.h"

namespace vexilo::thumbnailer {

// The picture for the file at `path`, its longer side at most `size` pixels; else the message
// saying why there is none (kDamagedFile for a file not read whole, kNoPictureRead for one of no
// picture, or the reason the file could not be opened). An executable shows its first icon group
// (the one Windows shows), a cursor its first frame, a layered icon its default appearance.
std::variant<core::Bitmap, core::DecodedMessage> thumbnail(const std::string& path, int size);

}  // namespace vexilo::thumbnailer
