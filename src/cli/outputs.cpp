#include "cli/outputs.h"

#include <algorithm>

#include "mac/icns.h"
#include "mac/save_commands.h"
#include "open/iconset.h"
#include "win/bmp_jpeg.h"
#include "win/ico_writer.h"

namespace vexilo::cli {

namespace {

using S = OutputSlots;

core::Outcome saveIconset(core::CommandContext& ctx) { return open::saveIconset(ctx, core::FileDialogRequest{}); }

constexpr OutputFormat kOutputs[] = {
    {"--icns", S::FamilyOrSlot, false, ".icns", mac::saveDataFork, mac::saveSlotAsIcns},
    {"--ico", S::FamilyOrSlot, false, ".ico", win::saveFamilyAsIco, win::saveSlotAsIco},
    {"--macbinary-resource", S::Family, false, "-rsrc.bin", mac::saveResourceFork, nullptr},
    {"--macbinary-both", S::Family, false, ".bin", mac::saveBothForks, nullptr},
    {"--custom-icon", S::Family, false, "-custom.bin", mac::saveCustomIcon, nullptr},
    {"--iconset", S::Family, true, ".iconset", saveIconset, nullptr},
    {"--bmp", S::SlotOnly, false, ".bmp", nullptr, win::saveSlotAsBmp},
    {"--jpeg", S::SlotOnly, false, ".jpg", nullptr, win::saveSlotAsJpeg},
    {"--png", S::SlotOnly, false, ".png", nullptr, win::saveSlotAsPng},
    {"--hicolor", S::Family, true, "-hicolor", nullptr, nullptr},  // <size>/apps/<--name>.png
};

}  // namespace

std::span<const OutputFormat> outputFormats() { return kOutputs; }

const OutputFormat* outputFormat(std::string_view option) {
  const auto* f = std::find_if(std::begin(kOutputs), std::end(kOutputs), [&](const OutputFormat& o) { return o.option == option; });
  return f == std::end(kOutputs) ? nullptr : f;
}

}  // namespace vexilo::cli
