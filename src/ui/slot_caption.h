// The name a slot is shown by in its tooltip and in the viewer's title: what it holds, its
// size, its name in the program and files (ic32, icNB ...), the depth of its picture and the
// colour profile it was converted from.
#pragma once

#include <QString>

#include "core/icon_set.h"
#include "core/string_table.h"

namespace vexilo::ui {

// "32×32 colour (ic32), 8-bit", "16×16 mask (im16), empty", "512×512 colour (ic09), 32-bit,
// converted to sRGB from Display P3", in the language of `language`.
QString slotCaption(core::SlotId id, const core::Slot& slot, core::Language language);

}  // namespace vexilo::ui
