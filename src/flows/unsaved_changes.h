// The question asked before a board with unsaved changes is closed or imported over.
#pragma once

#include <functional>

#include "flows/command_context.h"
#include "flows/history.h"
#include "flows/save_flow.h"

namespace vexilo::core {

// Whether the board may go: yes when it has no change since it was last saved, or holds nothing
// a save of the family would write (Save could only refuse); otherwise
// question 7103 (Save, Discard, Cancel). Save runs `save` and goes on only when it wrote the
// file (the history then marked saved); Discard goes on; Cancel stops.
bool mayLoseChanges(CommandContext& ctx, BoardHistory& history, const std::function<Outcome()>& save);

}  // namespace vexilo::core
