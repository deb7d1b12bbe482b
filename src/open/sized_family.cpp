/*
 * Gathers pictures at requested sides from the board and writes them as a Windows icon, a Windows
 * cursor or a hicolor theme tree. makeSizes asks pictureAtSize for each side in turn and keeps
 * each picture with its side, listing the sides it could not make. Each saver then decides whether
 * such gaps refuse the save.
 */
#include "open/sized_family.h"

#include <string>
#include <system_error>
#include <vector>

#include "core/file_io.h"
#include "flows/interaction.h"
#include "codecs/png_codec.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "win/ico_writer.h"

namespace vexilo::open {

namespace fs = std::filesystem;

namespace {

constexpr int kSizesMissing = 7400;

int sideOf(core::SlotId id) { return core::controlSize(id).width; }

// pictures[i] is sides[i] pixels square. A side that cannot be made appears only in missing, so
// the indices follow the requested order with the gaps closed.
struct MadeSizes {
  std::vector<core::Bitmap> pictures;
  std::vector<int> sides;    // of the pictures, in order
  std::string missing;       // the sizes that could not be made, "20, 24"
};

// With sizes 16, 20, 24 and no way to make 20, the result holds the pictures for 16 and 24, sides
// 16 and 24, and missing "20".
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

// Looks at the link itself, so a dangling symlink counts as present.
bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

std::optional<core::Bitmap> pictureAtSize(const core::IconSet& board, int side, SvgDrawing* drawing) {
  if (side < 1) return std::nullopt;
  const auto slot = core::colourSlotOf(side, side);
  if (slot && board.slot(*slot).holdsPicture()) return imageops::pictureWithAlpha(board, *slot);
  if (drawing) {
    core::Bitmap rendered = drawing->render(side);
    if (!rendered.empty()) return rendered;
  }
  // The smallest larger picture: the list goes largest first.
  for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id)
    if (sideOf(*id) > side && board.slot(*id).holdsPicture()) {
      // With side 20 and pictures at 16, 32 and 48, the walk meets 16 first but skips it as not
      // larger, then stops at 32 and reduces it to 20.
      const imageops::PictureSize size{side, side};
      return std::move(imageops::resizeLanczos(imageops::pictureWithAlpha(board, *id), {&size, 1}).front());
    }
  return std::nullopt;
}

// Makes the pictures before showing the dialog, so a refusal never asks for a file name first.
core::Outcome saveIcoSizes(core::CommandContext& ctx, std::span<const int> sizes, SvgDrawing* drawing,
                           bool everySize) {
  MadeSizes made = makeSizes(ctx.board, sizes, drawing);
  if (everySize && !made.missing.empty()) {
    core::showMessage(ctx.prompter, ctx.langOffset, kSizesMissing, made.missing);
    return core::Outcome::Refused;
  }
  if (made.pictures.empty()) return core::Outcome::Refused;
  const core::FileDialogRequest dialog = core::dialogFromStrings(ctx.langOffset, 6423, 6440, 6418, 6439);
  const auto path = core::chooseSaveTarget(ctx, dialog);
  if (!path) return core::Outcome::Cancelled;
  return core::writeOutput(ctx, *path, win::writeIcoPictures(made.pictures));
}

// Asks for the target before building anything; requested sizes that cannot be made are dropped
// without a message.
core::Outcome saveCursor(core::CommandContext& ctx, std::span<const int> sizes, SvgDrawing* drawing) {
  const auto path = core::chooseSaveTarget(ctx, core::FileDialogRequest{});
  if (!path) return core::Outcome::Cancelled;
  const core::ByteBuffer ico =
      sizes.empty() ? win::writeIcoFamily(ctx.board) : win::writeIcoPictures(makeSizes(ctx.board, sizes, drawing).pictures);
  // Bytes 4 and 5 of an icon file's header hold its entry count; no entries means there is nothing
  // to write.
  if (core::readLE16(ico.data() + 4) == 0) return core::refuseEmptyOutput(ctx);
  return core::writeOutput(ctx, *path, win::cursorFromIco(ico));
}

core::Outcome writeHicolor(core::CommandContext& ctx, const fs::path& dir, std::string_view name,
                           SvgDrawing* drawing) {
  MadeSizes made = makeSizes(ctx.board, kHicolorSizes, drawing);
  if (made.pictures.empty()) return core::Outcome::Refused;

  const std::string file(name);
  std::vector<std::pair<fs::path, core::ByteBuffer>> files;
  for (std::size_t i = 0; i < made.pictures.size(); ++i) {
    const std::string folder = std::to_string(made.sides[i]) + "x" + std::to_string(made.sides[i]);
    const auto png = core::encodePng(made.pictures[i]);
    // Every PNG is encoded before any question or write, so a failure here leaves the disk
    // untouched.
    if (!png) {
      core::showFileError(ctx.prompter, ctx.langOffset, (dir / folder / "apps" / (file + ".png")).string());
      return core::Outcome::Failed;
    }
    files.emplace_back(dir / folder / "apps" / (file + ".png"), std::move(*png));
  }
  if (drawing)
    files.emplace_back(dir / "scalable" / "apps" / (file + ".svg"),
                       core::ByteBuffer(drawing->document().begin(), drawing->document().end()));

  // Only the first file already present prompts. One yes covers every file, and one no cancels
  // them all.
  for (const auto& [path, bytes] : files)
    if (present(path)) {
      if (!core::askOverwrite(ctx.prompter, ctx.langOffset, path.string())) return core::Outcome::Cancelled;
      break;
    }
  core::Outcome outcome = core::Outcome::Written;
  // A failed write does not stop the others, but any failure makes the whole outcome Failed.
  // Directory errors surface through the write that follows.
  for (const auto& [path, bytes] : files) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!core::replaceFileContents(path, bytes)) {
      core::showFileError(ctx.prompter, ctx.langOffset, path.string());
      outcome = core::Outcome::Failed;
    }
  }
  return outcome;
}

}  // namespace vexilo::open
