// One run of vexilo-convert: the inputs onto one board, then --fill-sizes, --mask, --list,
// --dump and the outputs in the order given.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace vexilo::cli {

// What a run did, for the batch report.
struct ConversionReport {
  int slotsFilled = 0;               // slots holding a picture once the inputs were read
  std::vector<std::string> written;  // the outputs written, in order
};

// Runs the parsed command line; the listing and the <link> lines of web icons written go to
// `out`, every message to `err`. Returns the exit status.
int runConversion(const Arguments& args, std::ostream& out, std::ostream& err, ConversionReport* report = nullptr);

}  // namespace vexilo::cli
