/*
 * Gives a colour slot's picture an alpha taken from its mask slot when the picture has none of its
 * own. maskSourceOf picks the mask: the slot's partner, or imNB for ic32. maskBlackIsOpaque
 * decides which way the mask's levels run. pictureWithMaskAlpha builds a 32-bit copy at control
 * size and writes each pixel's alpha byte from these.
 */
#include "core/mask_alpha.h"

#include <algorithm>
#include <vector>

namespace vexilo::core {

bool hasOwnAlpha(const Bitmap& picture) {
  // Only 32-bit pictures carry alpha.
  if (picture.format() != PixelFormat::Bits32) return false;
  bool transparent = false, visible = false;
  const auto& data = picture.data();
  // Alpha is every fourth byte, starting at index 3.
  for (std::size_t i = 3; i < data.size(); i += 4) {
    transparent |= data[i] != 255;
    visible |= data[i] != 0;
  }
  return transparent && visible;
}

bool maskBlackIsOpaque(const Slot& mask) {
  return mask.depth == depthOrdinal(PixelFormat::Bits1) ||
         (mask.picture && mask.picture->format() == PixelFormat::Bits1);
}

std::optional<SlotId> maskSourceOf(const IconSet& board, SlotId colour) {
  const SlotInfo& info = slotInfo(colour);
  // icNB is taken as a colour slot as well as the slots of Colour kind.
  const bool colourSlot = info.kind == SlotKind::Colour || colour == SlotId::icNB;
  // A slot that is its own partner has no mask.
  if (!colourSlot || info.partner == colour) return std::nullopt;
  if (board.slot(info.partner).holdsPicture()) return info.partner;
  if (colour == SlotId::ic32 && board.slot(SlotId::imNB).holdsPicture()) return SlotId::imNB;
  return std::nullopt;
}

Bitmap pictureWithMaskAlpha(const IconSet& board, SlotId colour, bool maskAs32) {
  Bitmap pixels = board.controlPicture32(colour);
  const Slot& slot = board.slot(colour);
  if (slot.picture && hasOwnAlpha(*slot.picture)) return pixels;
  // Opaque by default; pixels beyond the mask's size stay 255.
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(pixels.width()) * pixels.height(), 255);
  if (const auto maskId = maskSourceOf(board, colour)) {
    const Slot& mask = board.slot(*maskId);
    // With maskAs32, a two-colour picture that was not recorded as a 1-bit mask is read as grey.
    const bool blackIsOpaque =
        maskAs32 ? mask.depth == depthOrdinal(PixelFormat::Bits1) : maskBlackIsOpaque(mask);
    // holdsPicture in maskSourceOf ensures that the mask has a picture here.
    const int w = std::min(pixels.width(), mask.picture->width());
    const int h = std::min(pixels.height(), mask.picture->height());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The blue channel serves as the mask's level: in a 1-bit mask, black (0) gives 255,
        // opaque, and white gives 0.
        const std::uint8_t level = mask.picture->pixel(x, y).blue;
        alpha[static_cast<std::size_t>(y) * pixels.width() + x] =
            blackIsOpaque ? static_cast<std::uint8_t>(255 - level) : level;
      }
    // A mask hiding everything says nothing: the picture is shown opaque.
    if (std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 0; }))
      std::fill(alpha.begin(), alpha.end(), 255);
  }
  // Only the alpha bytes change; the colour bytes stay as the 32-bit copy has them.
  for (std::size_t i = 0; i < alpha.size(); ++i) pixels.data()[i * 4 + 3] = alpha[i];
  return pixels;
}

}  // namespace vexilo::core
