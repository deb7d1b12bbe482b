// vexilo-convert --check: the doctor's findings for each input, as text or one JSON object a
// line; with --fix, the input written again mended.
#pragma once

#include <ostream>

#include "cli/arguments.h"

namespace vexilo::cli {

// Prints the findings of every input to `out` (messages of the mending to `err`); the exit
// status: kExitInput when a file is damaged, kExitOutput when the mended file was not written,
// kExitFindings when anything else was found, else kExitOk.
int runCheck(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace vexilo::cli
