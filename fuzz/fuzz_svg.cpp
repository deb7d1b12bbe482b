// SVG documents: the checks made before librsvg sees a document, and the renderings of those
// it accepts at two small sizes (the pixels a small input can make are few, so that the fuzzer
// spends its time on the document rather than on filling large surfaces).
#include <cstddef>
#include <cstdint>

#include "formats/svg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::Bytes bytes(data, size);
  (void)formats::looksLikeSvg(bytes);
  if (auto drawing = formats::SvgDrawing::load(bytes)) {
    const core::Bitmap small = drawing->render(16);
    if (!small.empty() && (small.width() != 16 || small.height() != 16)) __builtin_trap();
    (void)drawing->render(24);
  }
  return 0;
}
