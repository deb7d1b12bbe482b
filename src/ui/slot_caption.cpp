/*
 * Builds a slot's caption from its entry in the slot table and the strings of the chosen language.
 * The kind of slot picks the message, which is filled with width, height and name in that order.
 * Colour, mask and black-and-white slots then add their picture's state or depth and any profile
 * it was converted from.
 */
#include "ui/slot_caption.h"

#include "core/messages.h"
#include "core/string_table.h"

namespace vexilo::ui {

namespace {

QString text(int id, core::Language language) { return QString::fromStdString(core::loadLocalString(id, language)); }

// The pictures' side of each pasteboard, in the order of kPasteboards.
constexpr int kPasteboardSides[] = {16, 32, 48, 128};

}  // namespace

QString slotCaption(core::SlotId id, const core::Slot& slot, core::Language language) {
  const core::SlotInfo& info = core::slotInfo(id);
  const QString name = QString::fromLatin1(info.name.data(), qsizetype(info.name.size()));
  int width = info.control.width, height = info.iconHeight;
  int kind = core::msg::kColourSlotCaption;  // colour
  switch (info.kind) {
    case core::SlotKind::Colour: break;
    case core::SlotKind::Mask: kind = core::msg::kMaskSlotCaption; break;
    case core::SlotKind::BlackWhite: kind = core::msg::kBlackWhiteSlotCaption; break;
    case core::SlotKind::Pasteboard:
      kind = core::msg::kPasteboardSlotCaption;
      // Relies on the pasteboard ids following PB16 in the order of kPasteboardSides; the third
      // pasteboard is captioned 48×48 whatever its control size.
      width = height = kPasteboardSides[static_cast<int>(id) - static_cast<int>(core::SlotId::PB16)];
      break;
    // Palette captions carry only the name, with no size or depth.
    case core::SlotKind::Palette: return text(core::msg::kPaletteSlotCaption, language).arg(name);
  }
  const QString what = text(kind, language).arg(width).arg(height).arg(name);
  if (info.kind == core::SlotKind::Pasteboard) return what;
  QString depth;
  // A negative depth is reported as a pasted picture before the empty and bit-depth cases are
  // tried; otherwise the depth is read as a PixelFormat value.
  if (slot.depth < 0)
    depth = text(core::msg::kPastedPicture, language);
  else if (!slot.holdsPicture())
    depth = text(core::msg::kEmptySlot, language);
  else
    depth = text(core::msg::kBitDepth, language).arg(core::bitsPerPixel(static_cast<core::PixelFormat>(slot.depth)));
  if (slot.holdsPicture() && !slot.profile.empty())
    depth += QStringLiteral(", ") + text(core::msg::kConvertedFromProfile, language).arg(QString::fromStdString(slot.profile));
  return what + QStringLiteral(", ") + depth;
}

}  // namespace vexilo::ui
