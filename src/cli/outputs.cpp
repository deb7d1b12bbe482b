/*
 * Holds the table of output formats and small adapters that give every save command one signature,
 * taking the board context and an OutputRequest. Each row pairs an option with a family command
 * and a slot command, and a null pointer marks the side that the row's OutputSlots value rules
 * out. Callers get the whole constant table as a span, or look up one row by its option text.
 */
#include "cli/outputs.h"

#include <algorithm>

#include "mac/icns.h"
#include "mac/save_commands.h"
#include "open/iconset.h"
#include "open/sized_family.h"
#include "open/xcursor.h"
#include "win/bmp_jpeg.h"
#include "win/ico_writer.h"

namespace vexilo::cli {

namespace {

using S = OutputSlots;

// A command that needs nothing but the board.
template <core::Outcome (*command)(core::CommandContext&)>
core::Outcome plain(core::CommandContext& ctx, const OutputRequest&) {
  // The request is dropped, so the path, drawing, sizes and name never reach these commands.
  return command(ctx);
}

core::Outcome saveIco(core::CommandContext& ctx, const OutputRequest& request) {
  // With no sizes asked for, the family's own images make up the ICO; otherwise the listed sizes
  // are written, and the drawing renders any the board lacks.
  if (request.icoSizes.empty()) return win::saveFamilyAsIco(ctx);
  return open::saveIcoSizes(ctx, request.icoSizes, request.drawing, true);
}

core::Outcome saveCursor(core::CommandContext& ctx, const OutputRequest& request) {
  return open::saveCursor(ctx, request.icoSizes, request.drawing);
}

core::Outcome saveIconset(core::CommandContext& ctx, const OutputRequest&) {
  // The request is ignored and an empty dialog request is passed on.
  return open::saveIconset(ctx, core::FileDialogRequest{});
}

core::Outcome writeHicolor(core::CommandContext& ctx, const OutputRequest& request) {
  return open::writeHicolor(ctx, request.path, request.iconName, request.drawing);
}

core::Outcome saveXcursor(core::CommandContext& ctx, const OutputRequest& request) {
  return open::saveXcursor(ctx, request.drawing);
}

core::Outcome writeXcursorTheme(core::CommandContext& ctx, const OutputRequest& request) {
  return open::writeXcursorTheme(ctx, request.path, request.iconName, request.drawing);
}

// Fields in order: option, slots, folder, batch suffix, family command and slot command.
constexpr OutputFormat kOutputs[] = {
    {"--icns", S::FamilyOrSlot, false, ".icns", plain<mac::saveDataFork>, plain<mac::saveSlotAsIcns>},
    {"--ico", S::FamilyOrSlot, false, ".ico", saveIco, plain<win::saveSlotAsIco>},
    {"--macbinary-resource", S::Family, false, "-rsrc.bin", plain<mac::saveResourceFork>, nullptr},
    {"--macbinary-both", S::Family, false, ".bin", plain<mac::saveBothForks>, nullptr},
    {"--custom-icon", S::Family, false, "-custom.bin", plain<mac::saveCustomIcon>, nullptr},
    {"--iconset", S::Family, true, ".iconset", saveIconset, nullptr},
    {"--bmp", S::SlotOnly, false, ".bmp", nullptr, plain<win::saveSlotAsBmp>},
    {"--jpeg", S::SlotOnly, false, ".jpg", nullptr, plain<win::saveSlotAsJpeg>},
    {"--png", S::SlotOnly, false, ".png", nullptr, plain<win::saveSlotAsPng>},
    {"--hicolor", S::Family, true, "-hicolor", writeHicolor, nullptr},  // <size>/apps/<--name>.png
    {"--cur", S::Family, false, ".cur", saveCursor, nullptr},
    {"--xcursor", S::Family, false, "-cursor", saveXcursor, nullptr},
    {"--xcursor-theme", S::Family, true, "-cursors", writeXcursorTheme, nullptr},  // cursors/<--name>
};

}  // namespace

std::span<const OutputFormat> outputFormats() { return kOutputs; }

const OutputFormat* outputFormat(std::string_view option) {
  // The whole option string is compared, so "--xcursor" never matches the "--xcursor-theme" row.
  const auto* f = std::find_if(std::begin(kOutputs), std::end(kOutputs), [&](const OutputFormat& o) { return o.option == option; });
  return f == std::end(kOutputs) ? nullptr : f;
}

}  // namespace vexilo::cli
