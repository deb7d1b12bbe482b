// Feeds arbitrary bytes to Little CMS as a colour profile, as a colour or (by the input's length)
// a grey picture's, and as an iCCP zlib stream where they inflate. A profile accepted converts
// colour only: the alpha bytes of the picture must come back as they were; a profile refused must
// leave the picture untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codecs/colour_profile.h"

namespace {

void convert(vexilo::core::Bytes profile, bool grey) {
  using namespace vexilo::core;
  Bitmap picture(16, 16, PixelFormat::Bits32);
  for (std::size_t i = 0; i < picture.data().size(); ++i) picture.data()[i] = static_cast<std::uint8_t>(i * 37);
  const Bitmap before = picture;
  const bool converted = convertProfileToSrgb(picture, profile, grey).has_value();
  for (std::size_t i = 0; i < picture.data().size(); ++i)
    if ((!converted || i % 4 == 3) && picture.data()[i] != before.data()[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo::core;
  const Bytes bytes(data, size);
  convert(bytes, size % 2 == 1);
  if (const auto inflated = inflateProfile(bytes)) convert(*inflated, false);
  return 0;
}
