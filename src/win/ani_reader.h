// Windows animated cursors (.ani): a RIFF "ACON" file of an "anih" header, an optional "rate"
// and "seq " list of steps, and a "fram" list of "icon" chunks, each a whole .ico or .cur file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/bytes.h"
#include "flows/decoded_family.h"

namespace vexilo::win {

// Whether the bytes begin as a RIFF "ACON" file.
bool isAnimatedCursor(core::Bytes bytes);

struct AnimatedCursor {
  std::vector<core::Bytes> frames;       // each an .ico or .cur file, in file order
  std::vector<std::uint32_t> sequence;   // the frames shown, by index, in order
  std::vector<std::uint32_t> rates;      // each step's time in jiffies (1/60 s)
  bool damaged = false;                  // a chunk runs past its list, or the header is cut
};
AnimatedCursor readAnimatedCursor(core::Bytes bytes);

// The first frame shown on the board as an icon file is read; every other frame, in the order
// shown, on the pasteboard.
core::DecodedFamily decodeAnimatedCursor(core::Bytes bytes);

}  // namespace vexilo::win
