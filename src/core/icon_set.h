// The board: the fixed slots of an icon family, the four pasteboards that collect every
// picture read, and the three palette images, with the selected slot.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/bitmap.h"
#include "core/bytes.h"
#include "core/slots.h"

namespace vexilo::core {

// A cursor's hotspot: the pixel of its picture that points, from the top-left corner.
struct Hotspot {
  int x = 0;
  int y = 0;
  friend bool operator==(const Hotspot&, const Hotspot&) = default;
};

// The hotspot of a picture of `from` pixels moved onto the same picture at `to` pixels: the pixel
// whose area holds the old pixel's top-left corner.
Hotspot scaleHotspot(Hotspot hotspot, SlotSize from, SlotSize to);

struct Slot {
  std::optional<Bitmap> picture;  // none: the control shows white
  // The pixel-format ordinal of the picture it was given (0 empty, 1..7); -1 marks a pasted
  // picture of a device-dependent format, which counts as filled.
  int depth = 0;
  bool filled() const { return depth != 0; }
  // Given a picture that is there to be read (not a device-dependent paste).
  bool holdsPicture() const { return depth != 0 && picture.has_value(); }
  // A cursor's hotspot, in the picture's pixels; it goes with the picture.
  std::optional<Hotspot> hotspot = std::nullopt;
  // The description of the colour profile its picture came with (empty: none); it goes with the
  // picture.
  std::string profile = {};
  friend bool operator==(const Slot&, const Slot&) = default;
};

// Where the next picture of a pasteboard goes.
struct PasteboardCursor {
  int x = 2;
  int y = 2;
  int count = 0;
  int step = 0;
  friend bool operator==(const PasteboardCursor&, const PasteboardCursor&) = default;
};

inline constexpr Bgra kCream{240, 251, 255, 255};  // the frame and pasteboard colour

class IconSet {
 public:
  IconSet();  // every slot empty, the pasteboards reset, ic128 selected
  // A board that keeps no pasteboard pictures, for a program that shows none (its empty grids
  // alone are most of the memory a one-picture run touches).
  struct WithoutPasteboards {};
  explicit IconSet(WithoutPasteboards) : pasteboards_(false) {}

  const Slot& slot(SlotId id) const { return slots_[static_cast<std::size_t>(id)]; }
  Slot& slot(SlotId id) { return slots_[static_cast<std::size_t>(id)]; }

  // The depth rule for a picture already decoded: the slot takes it only when deeper (a slot
  // keeps the deepest picture, and of equal depths the first); the pasteboard always gets it.
  // A picture taken brings its hotspot and colour profile's description (or none) with it.
  void offerBitmap(SlotId id, const Bitmap& bitmap, std::optional<Hotspot> hotspot = std::nullopt,
                   const std::string& profile = {});
  // Places a picture on the pasteboard of its width class, in the next cell of that
  // pasteboard; other widths and full pasteboards take nothing.
  void addToPasteboard(const Bitmap& bitmap);
  // Cream pasteboards with black lines at y = 2 + k * step, cursors back at (2, 2).
  void resetPasteboard();
  void wipeSlot(SlotId id);

  // Draws a picture into a slot from its top-left corner, alpha included: a picture of the
  // control's size becomes the slot's picture; a smaller one covers the top-left part and the
  // rest keeps what was there (white in an empty slot); a larger one is clipped. The hotspot of
  // what was there goes.
  void drawIntoSlot(SlotId id, const Bitmap& bitmap);
  // Sets the hotspot of a slot holding a picture, the point inside it; else changes nothing and
  // returns false. Pasteboards and palettes take none.
  bool setHotspot(SlotId id, std::optional<Hotspot> hotspot);
  // A 32-bit copy of the slot's picture at its control's size, as the writers take it: white
  // where the picture does not reach (all of it for an empty slot), alpha as it is stored.
  Bitmap controlPicture32(SlotId id) const;

  // The whole picture the last PNG, BMP or JPEG import brought, at its own size: what Create All
  // Sizes reduces when it is larger than the slots' pictures. Copies of the board share it.
  const std::shared_ptr<const Bitmap>& sourcePicture() const { return source_; }
  void setSourcePicture(Bitmap picture) { source_ = std::make_shared<const Bitmap>(std::move(picture)); }

  // The family of the dark appearance (macOS 11 and later), when the board has one: a board of
  // its own whose square colour slots and masks hold the dark pictures. Copies of the board share
  // it until one of them is edited.
  const IconSet* dark() const { return dark_.get(); }
  IconSet& editDark();  // made empty when there is none
  void dropDark() { dark_.reset(); }
  // The dark family as it is shared, for the Undo history to keep and put back whole.
  const std::shared_ptr<IconSet>& darkShared() const { return dark_; }
  void setDarkShared(std::shared_ptr<IconSet> dark) { dark_ = std::move(dark); }
  // Whether both boards hold the same dark family (none, the same one, or equal slots).
  bool sameDark(const IconSet& other) const;

  // The template element (sbtp: menu-bar silhouettes, itself an icns) of the last icns read that
  // had one, kept as its bytes and written back as they are in the icns family.
  const std::shared_ptr<const ByteBuffer>& keptTemplate() const { return template_; }
  void setKeptTemplate(std::shared_ptr<const ByteBuffer> element) { template_ = std::move(element); }

  SlotId selected() const { return selected_; }
  void select(SlotId id) { selected_ = id; }

  const PasteboardCursor& cursor(SlotId pasteboard) const;
  PasteboardCursor& cursor(SlotId pasteboard);

  // Whether the palette tab of ipal16, ipalicon or ipal256 has drawn its swatches.
  bool paletteDrawn(SlotId palette) const;
  void setPaletteDrawn(SlotId palette);

 private:
  std::array<Slot, kSlotCount> slots_;
  std::array<PasteboardCursor, 4> cursors_{};
  bool pasteboards_ = true;
  std::array<bool, 3> paletteDrawn_{};
  SlotId selected_ = SlotId::ic128;
  std::shared_ptr<const Bitmap> source_;
  std::shared_ptr<IconSet> dark_;
  std::shared_ptr<const ByteBuffer> template_;
};

}  // namespace vexilo::core
