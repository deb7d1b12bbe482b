// The command line of vexilo-convert: the inputs in order, the outputs in order, the options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/icon_set.h"
#include "flows/decoded_family.h"
#include "formats/file_formats.h"
#include "imageops/app_icon_shape.h"

namespace vexilo::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInput = 1;   // an input could not be read or its reader complained
inline constexpr int kExitUsage = 2;
inline constexpr int kExitOutput = 3;  // every input read, but an output not written
inline constexpr int kExitFindings = 4;  // --check found faults, none of them damage

struct Output {
  const formats::FileFormat* format;  // a row with an option
  std::string path;
  std::optional<core::SlotId> slot;  // the one slot written; none: the family
};

struct Arguments {
  std::vector<std::string> inputs;
  std::vector<Output> outputs;  // in command-line order
  std::optional<std::string> dumpDir;
  std::vector<int> icoSizes;  // the sizes of every family .ico, ascending; empty: the board's
  std::string iconName;       // --name: the file name of the --hicolor icons and --template images, --web's app
  // --macos-shape: the macOS outputs written from the pictures made app icons; --macos-shape-all:
  // every output. --fit and --pad say how the picture goes into the shape.
  bool macosShape = false;
  bool macosShapeAll = false;
  imageops::AppIconShaping shaping;
  bool shapingGiven = false;  // --fit or --pad
  std::optional<core::Bgra> fill;  // --fill: under the layers of an --icon-bundle
  core::Bgra background = core::kWhite;  // --background: under --web's opaque icons
  bool list = false;
  bool fillSizes = false;
  bool mask = false;
  bool force = false;
  bool noSrgb = false;    // --no-srgb: PNG written without its sRGB chunk
  bool optimize = false;  // --optimize: every PNG file and element written as small as it can be
  bool help = false;
  bool check = false;  // --check: the doctor's findings for each input, nothing else written
  bool json = false;   // --json: those findings as one JSON object a line
  std::optional<std::string> fixPath;  // --fix OUT: the one input written again, mended
  bool listGroups = false;           // the icon groups of each executable input, first of all
  std::optional<std::string> group;  // of an executable input, only this icon group (name or number)
  core::Language language = core::Language::English;
  // --batch OUTDIR: every input converted on its own into OUTDIR (outputs then take no name).
  std::optional<std::string> batchDir;
  unsigned jobs = 0;  // -j: inputs converted at once; 0: one per core
  std::optional<std::string> reportPath;
  std::vector<std::pair<core::SlotId, core::Hotspot>> hotspots;  // --slot NAME --hotspot X,Y, in order
  // --appearance: the look the board is turned to once the inputs are read (Default, Dark, Tinted).
  core::Appearance appearance = core::Appearance::Default;
};

// The arguments after the program name, or the text saying what is wrong with them.
// "--option=value" is accepted for every option taking a value; "--" ends the options.
std::variant<Arguments, std::string> parseArguments(std::span<const std::string> args);

// The --help text.
std::string usageText();

}  // namespace vexilo::cli
