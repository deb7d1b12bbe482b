// The whole open dispatch on any bytes, under every extension it knows and none: the input's
// length picks the name, so the seeds keep their bytes and mutations reach every reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/element_types.h"
#include "formats/open_command.h"

namespace {

const std::vector<std::string>& names() {
  static const std::vector<std::string> out = [] {
    std::vector<std::string> list = {"x", "x.ico", "x.bmp", "x.icns", "x.jpg", "x.png"};
    for (const vexilo::core::ElementType& t : vexilo::core::elementTypes())
      if (!t.extension.empty()) list.push_back("x" + std::string(t.extension));
    return list;
  }();
  return out;
}

}  // namespace

// With VEXILO_FUZZ_NAMES set, prints the names one a line and stops: scripts/fuzz names a saved
// finding by them, so that the suite reads it under the name it crashed with.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("VEXILO_FUZZ_NAMES")) {
    for (const std::string& name : names()) std::printf("%s\n", name.c_str());
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::DecodedFamily family = formats::decodeIconFile(core::Bytes(data, size), names()[size % names().size()]);
  // Every file read is either pictures or words: damage and emptiness are always said.
  if (family.messages.empty() && (family.pictures.empty() || family.damaged)) std::abort();
  return 0;
}
