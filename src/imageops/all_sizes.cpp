/*
 * Fills a board's empty icon slots from its largest picture. createAllSizes asks allSizesPicture
 * for a source: the board's whole imported picture when it is larger, else the chosen slot's
 * picture with its mask alpha. It sizes one picture per empty square slot, centres each in a
 * transparent square and stores it through placePicture, which also gives an empty partner mask
 * the picture's alpha. createSmallIcons runs last, so the ic16 and ic32 it reads may be pictures
 * just placed.
 */
#include "imageops/all_sizes.h"

#include <algorithm>
#include <vector>

#include "core/mask_alpha.h"
#include "imageops/masks.h"
#include "imageops/resize.h"

namespace vexilo::imageops {

using core::Bitmap;
using core::PixelFormat;
using core::SlotId;

namespace {

// Empty: no picture given and none drawn (a derived mask is drawn without a depth).
bool isEmpty(const core::Slot& slot) { return !slot.filled() && !slot.picture; }

// The control width is the side of a square slot.
int sideOf(SlotId id) { return core::controlSize(id).width; }

// The picture over the white of an empty slot, opaque.
Bitmap overWhite(Bitmap picture) {
  // Each pixel is flattened over white with rounding. For example, colour 0 at alpha 128 gives (0
  // + 255·127 + 127) / 255 = 127. The loop bound skips any trailing bytes short of a whole pixel.
  std::vector<std::uint8_t>& bytes = picture.data();
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    const unsigned alpha = bytes[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      bytes[i + c] = static_cast<std::uint8_t>((bytes[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    bytes[i + 3] = 255;
  }
  return picture;
}

// A new colour picture with its hotspot, and its alpha in the mask slot when that is empty.
void placePicture(core::IconSet& board, SlotId colour, const Bitmap& picture, std::optional<core::Hotspot> spot) {
  board.drawIntoSlot(colour, picture);
  board.slot(colour).depth = core::depthOrdinal(PixelFormat::Bits32);
  board.setHotspot(colour, spot);
  const SlotId mask = core::slotInfo(colour).partner;
  // A slot that is its own partner has no separate mask. A mask that already holds something is
  // kept.
  if (mask != colour && isEmpty(board.slot(mask))) {
    board.drawIntoSlot(mask, core::alphaLevels(picture));
    board.slot(mask).depth = core::depthOrdinal(PixelFormat::Bits8);
  }
}

}  // namespace

Bitmap pictureWithAlpha(const core::IconSet& board, SlotId colour) {
  // Returns an empty bitmap for a slot with no picture, before pictureWithMaskAlpha is reached.
  if (!board.slot(colour).picture) return {};
  return core::pictureWithMaskAlpha(board, colour);
}

std::optional<SlotId> allSizesSource(const core::IconSet& board, std::optional<SlotId> selected) {
  const auto square = [](SlotId id) {
    return std::find(kSquareColourSlots.begin(), kSquareColourSlots.end(), id) != kSquareColourSlots.end();
  };
  // The selection wins only when it is square and holds a picture. Otherwise the first holder in
  // kSquareColourSlots order is used.
  if (selected && square(*selected) && board.slot(*selected).holdsPicture()) return selected;
  for (SlotId id : kSquareColourSlots)
    if (board.slot(id).holdsPicture()) return id;
  return std::nullopt;
}

Bitmap allSizesPicture(const core::IconSet& board, std::optional<SlotId> selected) {
  const auto slot = allSizesSource(board, selected);
  const std::shared_ptr<const Bitmap>& whole = board.sourcePicture();
  // The whole picture is used only when its longer side is strictly larger than the slot's side.
  // On a tie the slot's picture is used, which keeps its mask alpha and its hotspot.
  if (whole && !whole->empty() && (!slot || std::max(whole->width(), whole->height()) > sideOf(*slot))) {
    Bitmap picture(whole->width(), whole->height(), PixelFormat::Bits32);
    picture.draw(*whole, 0, 0, true);  // a picture without alpha is opaque
    return picture;
  }
  return slot ? pictureWithAlpha(board, *slot) : Bitmap{};
}

bool createAllSizes(core::IconSet& board, std::optional<SlotId> selected, std::optional<AppIconShaping> shape) {
  const Bitmap source = allSizesPicture(board, selected);
  if (source.empty()) return false;
  const int longer = std::max(source.width(), source.height());
  // The slot's hotspot, when the source is a slot's picture (the whole imported picture has none).
  const auto from = allSizesSource(board, selected);
  // The hotspot carries over only when the source is exactly that slot's picture and no shape is
  // applied. A shaped icon or a larger whole picture gets none.
  const std::optional<core::Hotspot> hotspot =
      from && sideOf(*from) == longer && !shape ? board.slot(*from).hotspot : std::nullopt;
  bool changed = false;
  const auto place = [&](SlotId colour, const Bitmap& picture, std::optional<core::Hotspot> spot) {
    placePicture(board, colour, picture, spot);
    changed = true;
  };

  // The longer side fills the square; the shorter keeps the aspect, at least one pixel.
  std::vector<SlotId> targets;
  std::vector<PictureSize> sizes;
  // Only empty slots no larger than the source are filled. Sizes round to the nearest pixel: a
  // 100×50 source for a 32 slot gives (3200+50)/100 = 32 by (1600+50)/100 = 16.
  for (SlotId id : kSquareColourSlots)
    if (sideOf(id) <= longer && isEmpty(board.slot(id))) {
      const int n = sideOf(id);
      targets.push_back(id);
      sizes.push_back({std::max(1, (source.width() * n + longer / 2) / longer),
                       std::max(1, (source.height() * n + longer / 2) / longer)});
    }
  if (!targets.empty()) {
    std::vector<Bitmap> made;
    if (shape)
      for (SlotId id : targets) made.push_back(placeInAppIconShape(source, sideOf(id), shape->fit, shape->padPercent));
    else
      made = resizeLanczos(source, sizes);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const int n = sideOf(targets[i]);
      Bitmap square(n, n, PixelFormat::Bits32);  // transparent
      // Centred, so the 32×16 picture above lands 8 rows down. An odd leftover pixel goes to the
      // right or bottom.
      square.draw(made[i], (n - made[i].width()) / 2, (n - made[i].height()) / 2);
      // The hotspot is scaled as if the source were a longer×longer square, to match the centring.
      place(targets[i], square, hotspot ? std::optional(core::scaleHotspot(*hotspot, {longer, longer}, {n, n})) : std::nullopt);
    }
  }

  // createSmallIcons is the left operand, so it runs even when nothing above changed.
  return createSmallIcons(board) || changed;
}

bool createSmallIcons(core::IconSet& board) {
  bool changed = false;
  // The mini icon: the top twelve rows of the 16-pixel picture, which has the slot's width.
  if (isEmpty(board.slot(SlotId::ic12)) && board.slot(SlotId::ic16).holdsPicture()) {
    const core::SlotInfo& mini = core::slotInfo(SlotId::ic12);
    Bitmap rows(mini.control.width, mini.iconHeight, PixelFormat::Bits32);
    const Bitmap sixteen = pictureWithAlpha(board, SlotId::ic16);
    // Centred across and aligned to the top. Rows of ic16 below iconHeight fall outside and are
    // dropped.
    rows.draw(sixteen, (rows.width() - sixteen.width()) / 2, 0);
    placePicture(board, SlotId::ic12, rows, board.slot(SlotId::ic16).hotspot);
    changed = true;
  }

  const core::Slot& ic32 = board.slot(SlotId::ic32);
  // Without an ic32 picture the black-and-white pair is left alone.
  if (!ic32.holdsPicture()) return changed;
  const Bitmap colour = pictureWithAlpha(board, SlotId::ic32);
  if (isEmpty(board.slot(SlotId::icNB))) {
    // Flattening over white first makes transparent areas white before the 1-bit conversion.
    Bitmap mono = overWhite(colour);
    mono.convertTo(PixelFormat::Bits1);
    board.drawIntoSlot(SlotId::icNB, mono);
    board.slot(SlotId::icNB).depth = core::depthOrdinal(PixelFormat::Bits1);
    changed = true;
  }
  if (isEmpty(board.slot(SlotId::imNB))) {
    Bitmap mask(colour.width(), colour.height(), PixelFormat::Bits1);  // 0 white, 1 black
    for (int y = 0; y < colour.height(); ++y)
      for (int x = 0; x < colour.width(); ++x) mask.setIndex(x, y, colour.pixel(x, y).alpha >= 128 ? 1 : 0);
    board.drawIntoSlot(SlotId::imNB, mask);
    board.slot(SlotId::imNB).depth = core::depthOrdinal(PixelFormat::Bits1);
    changed = true;
  }
  return changed;
}

}  // namespace vexilo::imageops
