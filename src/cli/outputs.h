// The files vexilo-convert writes, one row each: its option, what it writes (the family, or one
// slot after --slot), whether it is a folder, its name in batch mode and the command that writes
// it. Parsing, conversion and batch mode read this table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "flows/command_context.h"
#include "flows/save_flow.h"
#include "open/svg_reader.h"

namespace vexilo::cli {

enum class OutputSlots { Family, FamilyOrSlot, SlotOnly };

// What a command may need besides the board: the output's path, the drawing read (sizes the
// board lacks are rendered from it), the options.
struct OutputRequest {
  std::string path;
  open::SvgDrawing* drawing = nullptr;
  std::span<const int> icoSizes;  // empty: the board's
  std::string_view iconName;
};

struct OutputFormat {
  std::string_view option;  // "--icns"
  OutputSlots slots;
  bool folder;
  // After the input's name in batch mode ("-SLOT" before it for one slot).
  std::string_view batchSuffix;
  // The commands the menus run, their save dialog answered with the output's path.
  core::Outcome (*family)(core::CommandContext&, const OutputRequest&);
  core::Outcome (*slot)(core::CommandContext&, const OutputRequest&);
};

std::span<const OutputFormat> outputFormats();
// The row of an option, or none.
const OutputFormat* outputFormat(std::string_view option);

}  // namespace vexilo::cli
