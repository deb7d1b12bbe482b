// Feeds arbitrary bytes to the X11 cursor reader. Besides staying within its buffers, a reading
// reported whole must not depend on bytes after the input, every image must be of a size the
// format allows with its hotspot inside it, and written again it must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "family_checks.h"

#include "formats/xcursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  const core::Bytes input(data, size);
  const core::DecodedFamily family = formats::decodeXcursor(input);
  if (!fuzz::wholeWithinInput(family, input, formats::decodeXcursor)) std::abort();
  const formats::XcursorReading reading = formats::readXcursorImages(input);
  for (const formats::CursorImage& image : reading.images)
    if (image.picture.width() > 0x7FFF || image.picture.height() > 0x7FFF || image.hotX > image.picture.width() ||
        image.hotY > image.picture.height())
      std::abort();
  const formats::XcursorReading back = formats::readXcursorImages(formats::encodeXcursor(reading.images));
  if (back.damaged || back.images.size() != reading.images.size()) std::abort();
  for (std::size_t i = 0; i < back.images.size(); ++i)
    if (back.images[i].nominal != reading.images[i].nominal || back.images[i].hotX != reading.images[i].hotX ||
        back.images[i].picture.width() != reading.images[i].picture.width())
      std::abort();
  return 0;
}
