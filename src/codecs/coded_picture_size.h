// The size a PNG or JPEG 2000 file declares, read from its header without decoding it, so that
// a reader can pass over a picture it would throw away.
#pragma once

#include <optional>

#include "core/bytes.h"

namespace vexilo::core {

struct CodedSize {
  int width = 0;
  int height = 0;
};

// From a PNG file's IHDR chunk, or a JPEG 2000 codestream's SIZ segment (alone or in the
// jp2c box of a JP2 file): the size the decoder will give. Nothing when it cannot tell.
std::optional<CodedSize> codedPictureSize(Bytes data);

}  // namespace vexilo::core
