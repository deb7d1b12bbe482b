#include "ui/slot_caption.h"

#include "core/string_table.h"

namespace vexilo::ui {

namespace {

QString text(int id, int langOffset) { return QString::fromStdString(core::loadLocalString(id, langOffset)); }

// The pictures' side of each pasteboard, in the order of kPasteboards.
constexpr int kPasteboardSides[] = {16, 32, 48, 128};

}  // namespace

QString slotCaption(core::SlotId id, const core::Slot& slot, int langOffset) {
  const core::SlotInfo& info = core::slotInfo(id);
  const QString name = QString::fromLatin1(info.name.data(), qsizetype(info.name.size()));
  int width = info.control.width, height = info.iconHeight;
  int kind = 7200;  // colour
  switch (info.kind) {
    case core::SlotKind::Colour: break;
    case core::SlotKind::Mask: kind = 7201; break;
    case core::SlotKind::BlackWhite: kind = 7202; break;
    case core::SlotKind::Pasteboard:
      kind = 7203;
      width = height = kPasteboardSides[static_cast<int>(id) - static_cast<int>(core::SlotId::PB16)];
      break;
    case core::SlotKind::Palette: return text(7204, langOffset).arg(name);
  }
  const QString what = text(kind, langOffset).arg(width).arg(height).arg(name);
  if (info.kind == core::SlotKind::Pasteboard) return what;
  QString depth;
  if (slot.depth < 0)
    depth = text(7206, langOffset);
  else if (!slot.holdsPicture())
    depth = text(7205, langOffset);
  else
    depth = text(7207, langOffset).arg(core::bitsPerPixel(static_cast<core::PixelFormat>(slot.depth)));
  return what + QStringLiteral(", ") + depth;
}

}  // namespace vexilo::ui
