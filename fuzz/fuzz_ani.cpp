// Feeds arbitrary bytes to the animated cursor reader. Besides staying within its buffers, a
// reading reported whole must not depend on bytes after the input, every step must name a
// frame, and only the first frame shown may reach the board's slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "family_checks.h"

#include "win/ani_reader.h"
#include "win/ico_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::Bytes input(data, size);
  const win::AnimatedCursor cursor = win::readAnimatedCursor(input);
  for (std::uint32_t index : cursor.sequence)
    if (index >= cursor.frames.size()) std::abort();
  const core::DecodedFamily family = win::decodeAnimatedCursor(input);
  if (!fuzz::wholeWithinInput(family, input, win::decodeAnimatedCursor)) std::abort();
  const std::size_t first = cursor.sequence.empty() ? 0 : win::decodeIco(cursor.frames[cursor.sequence[0]]).pictures.size();
  for (std::size_t i = first; i < family.pictures.size(); ++i)
    if (family.pictures[i].slot) std::abort();
  return 0;
}
