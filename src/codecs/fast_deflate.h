// Deflate at memory speed, for pictures' bytes (PNG rows, the Undo history's pixels): ISA-L's
// igzip at its level 1, three to six times as fast as libdeflate's fastest level with streams
// some 3 % larger. Its match finder is weaker where a picture repeats itself (flat areas,
// patterns: one corpus icon's file came out a sixth larger than libpng's); such data compress
// to under an eighth, and there libdeflate's level 1 is tried as well and the shorter stream kept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace vexilo::core {

enum class DeflateFormat { Raw, Zlib };

// Room enough in `out` for any data of `bytes` bytes.
std::size_t deflateBound(std::size_t bytes);

// `data` deflated into `out` (`capacity` bytes, at least deflateBound of the data); returns the
// stream's length, 0 on failure. The same data give the same stream on any thread at any time.
std::size_t deflateFast(Bytes data, DeflateFormat format, std::uint8_t* out, std::size_t capacity);

}  // namespace vexilo::core
