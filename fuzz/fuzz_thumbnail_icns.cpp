// Feeds arbitrary bytes, the first picking the size, to the thumbnailer's choice of an icns
// family's elements and the icns reader after it: nothing may read outside the input, the
// family chosen is never longer than the input, and what the reader makes of it is sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "family_checks.h"

#include "mac/icns.h"
#include "thumbnailer/thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  if (size == 0) return 0;
  const core::ByteBuffer chosen = thumbnailer::icnsForSize(core::Bytes(data + 1, size - 1), 16 << (data[0] % 7));
  if (chosen.size() > size - 1) std::abort();
  if (!fuzz::soundFamily(mac::decodeIcns(chosen), "")) std::abort();
  return 0;
}
