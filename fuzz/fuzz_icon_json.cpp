// The settings of a layered icon bundle: the JSON reader and the document read from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/icon_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto doc = formats::parseIconDocument(text)) {
    // Whatever the file says, a property resolves to a drawable value.
    const formats::BundleFill fill = doc->fill.resolve(core::Appearance::Dark, {});
    for (double c : {fill.first.red, fill.first.alpha, fill.second.blue})
      if (!(c >= 0 && c <= 1)) __builtin_trap();
  }
  (void)formats::parseBundleColour(text);
  return 0;
}
