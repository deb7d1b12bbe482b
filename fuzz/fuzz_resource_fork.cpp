// Arbitrary bytes as a Macintosh resource fork: the decoder may only offer pictures of icon
// sizes to board slots, and only name the unknown elements of its icns resources; one input in
// four (by its length) is read again with bytes after it, which must not change its pictures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "family_checks.h"

#include "mac/resource_fork.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::DecodedFamily family = mac::decodeResourceFork(core::Bytes(data, size));
  if (!fuzz::soundFamily(family, "")) std::abort();
  if (size % 4 == 0 && !fuzz::wholeWithinInput(family, core::Bytes(data, size), mac::decodeResourceFork))
    std::abort();
  return 0;
}
