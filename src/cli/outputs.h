// The files vexilo-convert writes, one row each: its option, what it writes (the family, or one
// slot after --slot), whether it is a folder, its name in batch mode and the command that writes
// it. Parsing, conversion and batch mode read this table.
#pragma once

#include <span>
#include <string_view>

#include "core/command_context.h"
#include "core/save_flow.h"

namespace vexilo::cli {

enum class OutputSlots { Family, FamilyOrSlot, SlotOnly };

struct OutputFormat {
  std::string_view option;  // "--icns"
  OutputSlots slots;
  bool folder;
  // After the input's name in batch mode ("-SLOT" before it for one slot).
  std::string_view batchSuffix;
  // The commands the menus run, their save dialog answered with the output's path; none: the
  // run writes it itself (it needs the drawing or the options).
  core::Outcome (*family)(core::CommandContext&);
  core::Outcome (*slot)(core::CommandContext&);
};

std::span<const OutputFormat> outputFormats();
// The row of an option, or none.
const OutputFormat* outputFormat(std::string_view option);

}  // namespace vexilo::cli
