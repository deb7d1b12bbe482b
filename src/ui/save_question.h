// The question asked before unsaved changes would be lost: the program's question box with
// Save, Discard and Cancel in place of Yes and No.
#pragma once

#include <QWidget>

#include <string>

#include "flows/interaction.h"

namespace vexilo::ui {

// Esc and the close box cancel, as the Cancel button does; Save is the default button.
core::SaveAnswer askSaveChangesBox(const std::string& text, int langOffset, std::string helpPath,
                                   core::HelpViewer& help, QWidget* owner);

}  // namespace vexilo::ui
