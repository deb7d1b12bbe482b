// vexilo-convert --batch: many inputs, each converted on its own as a single call would, on
// several threads, with progress, a summary and a JSON-lines report.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace vexilo::cli {

// One input of a batch and where its outputs go: OUTDIR/<dir>/<name><suffix of the output>.
struct BatchItem {
  std::filesystem::path input;
  std::filesystem::path dir;  // relative to OUTDIR
  std::string name;
};

// The inputs in order, folders walked in name order (a .iconset folder is one input), each
// named after its file without extension, or with it where its folder holds another file of
// that stem; each under its path as given when that is relative, else under the folder given.
std::vector<BatchItem> batchItems(const std::vector<std::string>& inputs);

// The name an output of the batch gets after the input's name: ".icns", "-ic32.png", ...
std::string batchSuffix(const Output& output);

// Runs the batch; progress and messages go to `err` (a bar when `terminal`), the summary too.
// Returns the worst exit status of the inputs.
int runBatch(const Arguments& args, std::ostream& err, bool terminal);

}  // namespace vexilo::cli
