/*
 * Implements the board's slot edits: offering a decoded picture to a slot under the depth rule,
 * drawing pictures into slots at their control size, laying pictures on the pasteboards cell by
 * cell, and copy-on-write of the shared dark family. Each pasteboard has a cursor in cursors_,
 * found by its position in kPasteboards. addToPasteboard advances that cursor, and resetPasteboard
 * returns it to (2, 2) with its width class's cell step. A picture not of its slot's size is drawn
 * over the existing or a white picture, which is widened to 32 bits whenever the layouts differ.
 */
#include "core/icon_set.h"

#include <algorithm>


namespace vexilo::core {

namespace {

constexpr std::size_t indexOf(SlotId id) { return static_cast<std::size_t>(id); }

// The position of the id in kPasteboards, which orders cursors_.
std::size_t pasteboardIndex(SlotId pasteboard) {
  return static_cast<std::size_t>(
      std::find(kPasteboards.begin(), kPasteboards.end(), pasteboard) - kPasteboards.begin());
}

// A white picture of the control's size, in the layout of `like` when that layout can show
// white, else in 32 bits.
Bitmap blankPicture(SlotSize size, const Bitmap& like) {
  // A format that is not indexed can always hold white; an indexed one only when its palette holds
  // pure white.
  const bool paletteHasWhite =
      !isIndexed(like.format()) ||
      std::find(like.palette().begin(), like.palette().end(), Rgb{255, 255, 255}) !=
          like.palette().end();
  Bitmap blank = paletteHasWhite ? Bitmap(size.width, size.height, like.format(), like.palette())
                                 : Bitmap(size.width, size.height, PixelFormat::Bits32);
  blank.fill(kWhite);
  return blank;
}

}  // namespace

Hotspot scaleHotspot(Hotspot hotspot, SlotSize from, SlotSize to) {
  // Integer scaling clamped to the target: x = 15 from width 16 to 32 gives 15 * 32 / 16 = 30; x =
  // 31 from 32 to 16 gives 496 / 32 = 15; a zero source size gives 0.
  const auto scale = [](int v, int a, int b) { return a > 0 ? std::clamp(v * b / a, 0, std::max(0, b - 1)) : 0; };
  return {scale(hotspot.x, from.width, to.width), scale(hotspot.y, from.height, to.height)};
}

IconSet::IconSet() { resetPasteboard(); }

// Copy-on-write: a dark family held by more than one owner is cloned before it is handed out for
// editing, so the other holders keep theirs unchanged.
IconSet& IconSet::editDark() {
  if (!dark_)
    dark_ = std::make_shared<IconSet>();
  else if (dark_.use_count() > 1)
    dark_ = std::make_shared<IconSet>(*dark_);
  return *dark_;
}

bool IconSet::sameDark(const IconSet& other) const {
  // The same pointer, or both null, is equal without comparing slots.
  if (dark_ == other.dark_) return true;
  if (!dark_ || !other.dark_) return false;
  // Only the slots are compared, not the dark board's cursors or other members.
  return std::equal(dark_->slots_.begin(), dark_->slots_.end(), other.dark_->slots_.begin());
}

void IconSet::offerBitmap(SlotId id, const Bitmap& bitmap, std::optional<Hotspot> hotspot,
                          const std::string& profile) {
  Slot& s = slot(id);
  const int depth = depthOrdinal(bitmap.format());
  if (s.depth < depth) {
    // drawIntoSlot clears the hotspot and profile, so these are set after it.
    drawIntoSlot(id, bitmap);
    s.depth = depth;
    setHotspot(id, hotspot);
    s.profile = profile;
  }
  addToPasteboard(bitmap);
}

Bitmap IconSet::controlPicture32(SlotId id) const {
  const SlotSize size = controlSize(id);
  // A 32-bit picture filling the slot covers the white it would be drawn on.
  if (const auto& picture = slot(id).picture;
      picture && picture->format() == PixelFormat::Bits32 && picture->width() == size.width &&
      picture->height() == size.height)
    return *picture;
  // Otherwise the picture is drawn onto white at the top left: a smaller one leaves white beyond
  // it, and a larger one is clipped.
  Bitmap pixels(size.width, size.height, PixelFormat::Bits32);
  pixels.fill(kWhite);
  if (const auto& picture = slot(id).picture) pixels.draw(*picture, 0, 0);
  return pixels;
}

void IconSet::drawIntoSlot(SlotId id, const Bitmap& bitmap) {
  Slot& s = slot(id);
  s.hotspot.reset();
  s.profile.clear();
  const SlotSize size = controlSize(id);
  // A picture of exactly the control's size replaces the slot's picture, format and palette
  // included, and whatever was drawn there before is lost.
  if (bitmap.width() == size.width && bitmap.height() == size.height) {
    s.picture = bitmap;
    return;
  }
  if (!s.picture) s.picture = blankPicture(size, bitmap);
  // Layouts that differ in format or palette are resolved by widening to 32 bits, which can hold
  // both.
  if (!s.picture->sameLayout(bitmap)) s.picture->convertTo(PixelFormat::Bits32);
  // Part of a larger picture: a source whose alpha is all 0 is shown opaque, so store it so.
  s.picture->draw(bitmap, 0, 0, /*opaqueWhenAlphaZero=*/true);
}

void IconSet::addToPasteboard(const Bitmap& bitmap) {
  const WidthClass* widthClass = widthClassOf(bitmap.width());
  if (!widthClass || !pasteboards_) return;
  const SlotId id = widthClass->pasteboard;
  PasteboardCursor& c = cursors_[pasteboardIndex(id)];
  const SlotSize size = controlSize(id);
  const int w = bitmap.width();
  // The first picture goes where the reset cursor stands; each later one moves right by one step.
  if (c.count != 0) c.x += c.step;
  // Wrapping returns to x = 2 and goes down one step: for example, with step 20, width 16 and a
  // 64-pixel-wide pasteboard, x runs 2, 22, 42, then 62 + 16 > 64 wraps.
  if (c.x + w > size.width) {
    c.x = 2;
    c.y += c.step;
  }
  // The width is used for the height test as well: the cells are square.
  if (c.y + w > size.height) return;
  // count rises only for a picture that fits.
  ++c.count;

  Slot& pb = slot(id);
  // A pasteboard without a picture restarts as white 32 bits; the 1-by-1 model only chooses that
  // format.
  if (!pb.picture) pb.picture = blankPicture(size, Bitmap(1, 1, PixelFormat::Bits32));
  if (!pb.picture->sameLayout(bitmap)) pb.picture->convertTo(PixelFormat::Bits32);
  pb.picture->draw(bitmap, c.x, c.y, /*opaqueWhenAlphaZero=*/true);
  // A pasteboard that holds pictures records a depth, so that it can be wiped from the menu.
  pb.depth = std::max(pb.depth, depthOrdinal(bitmap.format()));
}

void IconSet::resetPasteboard() {
  // The empty grids are drawn once and copied to every board after.
  static const std::vector<Bitmap> grids = [] {
    std::vector<Bitmap> made;
    for (const WidthClass& c : kWidthClasses) {
      const SlotSize size = controlSize(c.pasteboard);
      Bitmap grid(size.width, size.height, PixelFormat::Bits32);
      grid.fill(kCream);
      // Lines start one step below y = 2 and repeat every cellStep; the pixels are written
      // straight into the row as blue, green, red and alpha bytes.
      for (int y = 2 + c.cellStep; y < size.height; y += c.cellStep) {
        const auto row = grid.row(y);
        for (std::size_t x = 0; x < row.size(); x += 4) {
          row[x] = kBlack.blue;
          row[x + 1] = kBlack.green;
          row[x + 2] = kBlack.red;
          row[x + 3] = kBlack.alpha;
        }
      }
      made.push_back(std::move(grid));
    }
    return made;
  }();
  for (std::size_t i = 0; i < std::size(kWidthClasses); ++i) {
    const WidthClass& c = kWidthClasses[i];
    cursors_[pasteboardIndex(c.pasteboard)] = PasteboardCursor{2, 2, 0, c.cellStep};
    Slot& pb = slot(c.pasteboard);
    pb.depth = 0;
    // A board without pasteboards keeps its cursors but no grid picture.
    if (pasteboards_)
      pb.picture = grids[i];
    else
      pb.picture.reset();
  }
}

void IconSet::wipeSlot(SlotId id) {
  Slot& s = slot(id);
  s.depth = 0;
  s.picture.reset();
  s.hotspot.reset();
  s.profile.clear();
}

bool IconSet::setHotspot(SlotId id, std::optional<Hotspot> hotspot) {
  Slot& s = slot(id);
  const SlotKind kind = slotInfo(id).kind;
  // Pasteboards, palettes and slots without a picture take no hotspot; an empty hotspot on a
  // picture clears the one there.
  if (kind == SlotKind::Pasteboard || kind == SlotKind::Palette || !s.picture) return false;
  // The point must lie inside the stored picture, whose size may differ from the control's.
  if (hotspot && (hotspot->x < 0 || hotspot->y < 0 || hotspot->x >= s.picture->width() ||
                  hotspot->y >= s.picture->height()))
    return false;
  s.hotspot = hotspot;
  return true;
}

const PasteboardCursor& IconSet::cursor(SlotId pasteboard) const {
  return cursors_[pasteboardIndex(pasteboard)];
}

PasteboardCursor& IconSet::cursor(SlotId pasteboard) { return cursors_[pasteboardIndex(pasteboard)]; }

bool IconSet::paletteDrawn(SlotId palette) const {
  // Indexed by the distance from ipal16 in SlotId, so only the three palette ids fit
  // paletteDrawn_.
  return paletteDrawn_[indexOf(palette) - indexOf(SlotId::ipal16)];
}

void IconSet::setPaletteDrawn(SlotId palette) {
  paletteDrawn_[indexOf(palette) - indexOf(SlotId::ipal16)] = true;
}

}  // namespace vexilo::core
