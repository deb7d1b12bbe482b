/*
 * Builds square pictures at sizes a format chooses and turns them into outputs. pictureAtSize
 * finds each size from the slot of that size, a rendered drawing, or a Lanczos reduction of the
 * smallest larger picture, in that order. makeSizes collects those pictures and lists the sizes
 * that failed. icoOfSizes, cursorFile, hicolorFiles and templateFiles wrap the pictures as Encoded
 * results and write nothing themselves. hotspotAtSize supplies cursor hotspots; appIconShapedBoard
 * returns a reshaped copy of the board.
 */
#include "formats/sized_family.h"

#include <string>
#include <system_error>
#include <vector>

#include "codecs/png_codec.h"
#include "core/messages.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "win/ico_writer.h"

namespace vexilo::formats {

namespace fs = std::filesystem;

namespace {


// Only square slots are passed in, so the width is the side.
int sideOf(core::SlotId id) { return core::controlSize(id).width; }

// pictures and sides stay parallel, index for index.
struct MadeSizes {
  std::vector<core::Bitmap> pictures;
  std::vector<int> sides;    // of the pictures, in order
  std::string missing;       // the sizes that could not be made, "20, 24"
};

// Sizes are tried in the caller's order. For {16, 20, 24} with only 16 makeable, missing becomes
// "20, 24", the first entry taking no separator.
MadeSizes makeSizes(const core::IconSet& board, std::span<const int> sizes, SvgDrawing* drawing) {
  MadeSizes made;
  for (int side : sizes) {
    if (auto picture = pictureAtSize(board, side, drawing)) {
      made.pictures.push_back(std::move(*picture));
      made.sides.push_back(side);
    } else {
      made.missing += (made.missing.empty() ? "" : ", ") + std::to_string(side);
    }
  }
  return made;
}

}  // namespace

std::optional<core::Bitmap> pictureAtSize(const core::IconSet& board, int side, SvgDrawing* drawing) {
  // A side below 1 yields nothing.
  if (side < 1) return std::nullopt;
  const auto slot = core::colourSlotOf(side, side);
  if (slot && board.slot(*slot).holdsPicture()) return imageops::pictureWithAlpha(board, *slot);
  if (drawing) {
    core::Bitmap rendered = drawing->render(side);
    // An empty render falls through to reduction rather than counting as a picture.
    if (!rendered.empty()) return rendered;
  }
  // The smallest larger picture: the list goes largest first.
  for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id)
    if (sideOf(*id) > side && board.slot(*id).holdsPicture()) {
      const imageops::PictureSize size{side, side};
      // resizeLanczos takes a span of target sizes; with one size, front is its only result.
      return std::move(imageops::resizeLanczos(imageops::pictureWithAlpha(board, *id), {&size, 1}).front());
    }
  return std::nullopt;
}

Encoded icoOfSizes(const core::IconSet& board, std::span<const int> sizes, SvgDrawing* drawing, bool everySize,
                   const std::string& path) {
  MadeSizes made = makeSizes(board, sizes, drawing);
  // With everySize, one missing size refuses the whole file; otherwise missing sizes are just left
  // out.
  if (everySize && !made.missing.empty()) return Encoded::refused(core::msg::kSizesMissing, made.missing);
  if (made.pictures.empty()) return Encoded::refused();
  return Encoded::file(path, win::writeIcoPictures(made.pictures));
}

std::optional<core::Hotspot> hotspotAtSize(const core::IconSet& board, int side) {
  const auto own = core::colourSlotOf(side, side);
  // When the own slot holds a picture but has no hotspot, the result is none rather than a
  // borrowed hotspot.
  if (own && board.slot(*own).holdsPicture()) return board.slot(*own).hotspot;
  // Largest first: a larger slot replaces the one before, a smaller only stands in for none.
  std::optional<core::SlotId> from;
  for (core::SlotId id : core::kSquareColourSlots)
    if (board.slot(id).holdsPicture() && board.slot(id).hotspot && (sideOf(id) > side || !from)) from = id;
  if (!from) return std::nullopt;
  // The hotspot is scaled from the source slot's size to side by side.
  return core::scaleHotspot(*board.slot(*from).hotspot, core::controlSize(*from), {side, side});
}

core::ByteBuffer cursorFile(const core::IconSet& board, std::span<const int> sizes, SvgDrawing* drawing) {
  std::vector<std::optional<core::Hotspot>> hotspots;
  if (sizes.empty()) {
    // With no sizes, hotspots follow the board's icon family slots in the order that family lists
    // them.
    for (core::SlotId id : win::icoFamilySlots(board)) hotspots.push_back(board.slot(id).hotspot);
    return win::cursorFromIco(win::writeIcoFamily(board), hotspots);
  }
  const MadeSizes made = makeSizes(board, sizes, drawing);
  // Hotspots are taken only for sizes actually made, so each picture entry gets exactly one.
  for (int side : made.sides) hotspots.push_back(hotspotAtSize(board, side));
  return win::cursorFromIco(win::writeIcoPictures(made.pictures), hotspots);
}

Encoded hicolorFiles(const core::IconSet& board, const fs::path& dir, std::string_view name, SvgDrawing* drawing) {
  MadeSizes made = makeSizes(board, kHicolorSizes, drawing);
  if (made.pictures.empty()) return Encoded::refused();
  const std::string file(name);
  Encoded encoded;
  for (std::size_t i = 0; i < made.pictures.size(); ++i) {
    // Side 48 gives 48x48/apps/NAME.png under dir.
    const std::string folder = std::to_string(made.sides[i]) + "x" + std::to_string(made.sides[i]);
    const std::string path = (dir / folder / "apps" / (file + ".png")).string();
    auto png = core::encodePng(made.pictures[i]);
    // One encoding failure fails the whole tree, naming that file.
    if (!png) return Encoded::failed(path);
    encoded.files.push_back({path, std::move(*png)});
  }
  if (drawing)
    encoded.files.push_back({(dir / "scalable" / "apps" / (file + ".svg")).string(),
                             core::ByteBuffer(drawing->document().begin(), drawing->document().end())});
  return encoded;
}

core::IconSet appIconShapedBoard(const core::IconSet& board, SvgDrawing* drawing, imageops::AppIconShaping shape) {
  using core::SlotId;
  core::IconSet shaped = board;
  // The fallback source is computed once for all slots.
  const core::Bitmap source = imageops::allSizesPicture(board, std::nullopt);
  for (SlotId id : core::kSquareColourSlots) {
    if (!board.slot(id).holdsPicture()) continue;
    const int side = sideOf(id);
    core::Bitmap artwork = drawing ? drawing->render(side) : core::Bitmap{};
    const core::Bitmap icon = imageops::placeInAppIconShape(artwork.empty() ? source : artwork, side, shape.fit, shape.padPercent);
    // Wiping first leaves nothing of the old picture; the result is stored as 32-bit.
    shaped.wipeSlot(id);
    shaped.drawIntoSlot(id, icon);
    shaped.slot(id).depth = core::depthOrdinal(core::PixelFormat::Bits32);
    // A slot whose partner is another slot has a mask, which receives the icon's alpha at 8 bits.
    if (const SlotId mask = core::slotInfo(id).partner; mask != id) {
      shaped.wipeSlot(mask);
      shaped.drawIntoSlot(mask, core::alphaLevels(icon));
      shaped.slot(mask).depth = core::depthOrdinal(core::PixelFormat::Bits8);
    }
  }
  // Only the small pictures the board has.
  constexpr SlotId kSmall[] = {SlotId::ic12, SlotId::im12, SlotId::icNB, SlotId::imNB};
  // The small slots the board has are wiped so createSmallIcons makes them again from the shaped
  // pictures. Those it adds that the board lacked are wiped afterwards.
  for (SlotId id : kSmall)
    if (board.slot(id).filled()) shaped.wipeSlot(id);
  imageops::createSmallIcons(shaped);
  for (SlotId id : kSmall)
    if (!board.slot(id).filled()) shaped.wipeSlot(id);
  // The dark family is shaped without the drawing, so it uses its own pictures.
  if (board.dark()) shaped.editDark() = appIconShapedBoard(*board.dark(), nullptr, shape);
  return shaped;
}

Encoded templateFiles(const core::IconSet& board, const fs::path& dir, std::string_view name, SvgDrawing* drawing) {
  Encoded encoded;
  for (const TemplateFile& file : kTemplateFiles) {
    const auto picture = pictureAtSize(board, file.pixels, drawing);
    // Template sizes that cannot be made are skipped.
    if (!picture) continue;
    const std::string path = (dir / (std::string(name) + std::string(file.suffix))).string();
    auto png = core::encodePng(imageops::templateFromPicture(*picture));
    if (!png) return Encoded::failed(path);
    encoded.files.push_back({path, std::move(*png)});
  }
  // No template made gives a silent refusal.
  return encoded.files.empty() ? Encoded::refused() : encoded;
}

}  // namespace vexilo::formats
