/*
 * Reads and derives icon masks. maskLevel turns a mask pixel into an opacity level from its blue
 * channel, inverting it when black means opaque. deriveMask keys a picture on pure white, first
 * turning a 32-bit picture's alpha into grey levels. makeMask writes a derived 1-bit mask into a
 * slot. createMask finds the colour–mask pair from either member, and createAllMasks applies it to
 * every colour slot that makes masks.
 */
#include "imageops/masks.h"

#include "core/mask_alpha.h"

namespace vexilo::imageops {

using core::Bitmap;
using core::PixelFormat;
using core::SlotId;

std::uint8_t maskLevel(const Bitmap& mask, int x, int y, bool blackIsOpaque) {
  const std::uint8_t blue = mask.pixel(x, y).blue;
  // In a black-is-opaque mask, blue 0 (black) reads as level 255.
  return blackIsOpaque ? static_cast<std::uint8_t>(255 - blue) : blue;
}

std::uint8_t maskLevel(const Bitmap& mask, int x, int y) {
  // 1-bit masks are taken as black opaque. Any other format's grey is read as the level directly.
  return maskLevel(mask, x, y, mask.format() == PixelFormat::Bits1);
}

bool maskBlackIsOpaque(const core::Slot& slot) { return core::maskBlackIsOpaque(slot); }

void invertMask(Bitmap& mask) {
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) {
      const core::Bgra c = mask.pixel(x, y);
      // Only the colours are inverted; alpha is kept.
      mask.setPixel(x, y, {static_cast<std::uint8_t>(255 - c.blue), static_cast<std::uint8_t>(255 - c.green),
                           static_cast<std::uint8_t>(255 - c.red), c.alpha});
    }
}

namespace {

// Keys a picture on white into a two-colour mask (index 0 white, 1 black).
Bitmap keyOnWhite(const Bitmap& picture) {
  Bitmap mask(picture.width(), picture.height(), PixelFormat::Bits1);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const core::Bgra c = picture.pixel(x, y);
      // Only exact white is keyed out. Any other colour, even near-white, becomes black (opaque).
      mask.setIndex(x, y, c.red == 255 && c.green == 255 && c.blue == 255 ? 0 : 1);
    }
  return mask;
}

}  // namespace

Bitmap deriveMask(const Bitmap& picture) {
  return deriveMask(picture, picture.format() == PixelFormat::Bits32);
}

Bitmap deriveMask(const Bitmap& picture, bool fromAlpha) {
  if (!fromAlpha) return keyOnWhite(picture);
  // The alpha as grey levels, inverted, keyed.
  Bitmap grey = core::alphaLevels(picture);
  // Inverted, only alpha 0 is white: keying then makes every other pixel black (opaque).
  invertMask(grey);
  return keyOnWhite(grey);
}

void makeMask(core::IconSet& board, SlotId colour, SlotId mask) {
  const core::Slot& source = board.slot(colour);
  // A colour slot with no picture leaves its mask untouched.
  if (!source.holdsPicture()) return;
  // The current mask is replaced whatever it held. The format of the picture decides between alpha
  // and white keying.
  board.drawIntoSlot(mask, deriveMask(*source.picture));
  // Either way the mask is a two-colour picture, and a slot given one is filled.
  board.slot(mask).depth = core::depthOrdinal(PixelFormat::Bits1);
}

std::optional<std::pair<SlotId, SlotId>> maskPair(SlotId image) {
  const core::SlotInfo& info = core::slotInfo(image);
  if (!info.makesMask) return std::nullopt;
  // The pair is always ordered (colour, mask), whichever member was passed.
  if (info.kind == core::SlotKind::Colour) return std::pair{image, info.partner};
  return std::pair{info.partner, image};
}

void createMask(core::IconSet& board, SlotId image) {
  if (const auto pair = maskPair(image)) makeMask(board, pair->first, pair->second);
}

void createAllMasks(core::IconSet& board) {
  // Each colour slot that makes masks derives its own mask, replacing any mask already there.
  for (const core::SlotInfo& info : core::slotTable())
    if (info.makesMask && info.kind == core::SlotKind::Colour) createMask(board, info.id);
}

}  // namespace vexilo::imageops
