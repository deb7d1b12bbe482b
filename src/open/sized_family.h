// The family at sizes of the caller's choosing, for formats whose sizes are not the board's: a
// Windows icon file of the sizes Windows asks for at each display scale, and the folder tree of
// a freedesktop icon theme. Each size comes from the slot of that size when it holds a picture,
// else from the SVG drawing the board was imported from, else reduced (as Create All Sizes
// reduces) from the smallest larger picture. Nothing is ever enlarged.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/bitmap.h"
#include "flows/command_context.h"
#include "flows/save_flow.h"
#include "open/svg_reader.h"

namespace vexilo::open {

// Windows' icon sizes for display scales of 100 % to 400 %.
inline constexpr std::array<int, 8> kWindowsIcoSizes = {16, 20, 24, 32, 40, 48, 64, 256};
// The sizes of a desktop entry's icon in the hicolor theme; like every size, each only when it
// can be made (so 1024 only from ic1024 or a drawing).
inline constexpr std::array<int, 10> kHicolorSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512, 1024};

// The picture of `side` pixels, 32-bit with the alpha it is shown with; none when there is no
// slot of that size holding a picture, no drawing and no larger picture.
std::optional<core::Bitmap> pictureAtSize(const core::IconSet& board, int side, SvgDrawing* drawing);

// An icon file of the sizes given (1 to 256 pixels, in that order): when `everySize`, refused
// (message 7400 naming the missing sizes) unless every size can be made; otherwise the sizes that
// cannot be made are left out, and nothing is written when none can. Asks for the file as Save >
// Windows Icon does.
core::Outcome saveIcoSizes(core::CommandContext& ctx, std::span<const int> sizes, SvgDrawing* drawing,
                           bool everySize);

// A Windows cursor file of the sizes given, or of the board's icon sizes when none are; each
// entry's hotspot in the top-left corner. Nothing to write is refused.
core::Outcome saveCursor(core::CommandContext& ctx, std::span<const int> sizes, SvgDrawing* drawing);

// DIR/<n>x<n>/apps/NAME.png for every size of kHicolorSizes that can be made; with a drawing, DIR/scalable/apps/NAME.svg holding its document. Files
// already there are replaced only after one question naming the first of them. Refused when no
// size can be made; message 1041 for a folder or file that cannot be written.
core::Outcome writeHicolor(core::CommandContext& ctx, const std::filesystem::path& dir, std::string_view name,
                           SvgDrawing* drawing);

}  // namespace vexilo::open
