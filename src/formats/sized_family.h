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
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "core/icon_set.h"
#include "formats/file_formats.h"
#include "formats/svg_reader.h"
#include "imageops/app_icon_shape.h"

namespace vexilo::formats {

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
// cannot be made are left out, and it is refused without a word when none can.
Encoded icoOfSizes(const core::IconSet& board, std::span<const int> sizes, SvgDrawing* drawing, bool everySize,
                   const std::string& path);

// The hotspot of the picture of `side` pixels: the slot's of that size when it holds a picture,
// else scaled from the nearest square slot that has one (the smallest larger, else the largest
// smaller); none when there is no such slot.
std::optional<core::Hotspot> hotspotAtSize(const core::IconSet& board, int side);

// A Windows cursor file of the sizes given as icoOfSizes makes them (those that cannot be made
// left out), or of the board's icon sizes when none are; each entry's hotspot that of
// hotspotAtSize, the top-left corner for none.
core::ByteBuffer cursorFile(const core::IconSet& board, std::span<const int> sizes, SvgDrawing* drawing);

// DIR/<n>x<n>/apps/NAME.png for every size of kHicolorSizes that can be made; with a drawing,
// DIR/scalable/apps/NAME.svg holding its document. Refused when no size can be made.
Encoded hicolorFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                     SvgDrawing* drawing);

// The board a macOS output is written from as an app icon: every square colour slot holding a
// picture holds instead the largest source (the drawing rendered at the slot's size, else the
// picture Create All Sizes reduces) made an app icon of that size (placeInAppIconShape), its
// alpha as the 8-bit mask beside it; the mini icon and the black-and-white pair, where the board
// has them, made again from those pictures; the dark family shaped alike from its own largest.
core::IconSet appIconShapedBoard(const core::IconSet& board, SvgDrawing* drawing, imageops::AppIconShaping shape);

// Menu-bar template images in DIR (templateFromPicture of the picture of each size, as
// pictureAtSize makes it): NAMETemplate.png (16 pixels) and NAMETemplate@2x.png (32) for a
// 16-point item, NAME18Template.png (18) and NAME18Template@2x.png (36) for an 18-point one.
// Sizes that cannot be made are left out; refused without a word when none can.
struct TemplateFile {
  std::string_view suffix;
  int pixels;
};
inline constexpr std::array<TemplateFile, 4> kTemplateFiles = {{
    {"Template.png", 16}, {"Template@2x.png", 32}, {"18Template.png", 18}, {"18Template@2x.png", 36}}};
Encoded templateFiles(const core::IconSet& board, const std::filesystem::path& dir, std::string_view name,
                      SvgDrawing* drawing);

}  // namespace vexilo::formats
