/*
 * Moves a board to and from a macOS .iconset folder. Reading tries each file of the fixed list in
 * turn, decodes each one present through the general import path, and gathers the results into one
 * family. Writing first picks a picture for every list entry: a slot of exactly its size, or a
 * reduction of a larger filled slot. It then encodes all of them as PNG on several threads and
 * pairs each with its path in the folder. Entries with no picture are listed as stale.
 */
#include "formats/iconset.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_helpers.h"
#include "core/file_io.h"
#include "flows/interaction.h"
#include "core/messages.h"
#include "core/parallel.h"
#include "codecs/png_codec.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "formats/open_command.h"

namespace vexilo::formats {

namespace fs = std::filesystem;

namespace {

// The picture of each file of the list, in the list's order; none for a file not written.
std::vector<std::optional<core::Bitmap>> iconsetPictures(const core::IconSet& board) {
  // One entry is pushed per list file in list order, so index i here matches kIconsetFiles[i] in
  // iconsetFiles.
  std::vector<std::optional<core::Bitmap>> pictures;
  for (const IconsetFile& file : kIconsetFiles) {
    std::optional<core::Bitmap>& picture = pictures.emplace_back();
    // A hit means a slot of exactly this size exists. It is used only when it holds a picture; an
    // empty one leaves the file without a picture instead of falling back to a reduction.
    if (const auto slot = core::colourSlotOf(file.pixels, file.pixels)) {
      if (board.slot(*slot).holdsPicture()) picture = imageops::pictureWithAlpha(board, *slot);
      continue;
    }
    // No slot of this size: reduced from the nearest larger picture (the list goes smallest first).
    for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id)
      if (core::controlSize(*id).width > file.pixels && board.slot(*id).holdsPicture()) {
        const imageops::PictureSize size{file.pixels, file.pixels};
        // The resize takes a list of target sizes and returns one picture per size, so a list of
        // one yields the single reduced picture taken from front().
        auto reduced = imageops::resizeLanczos(imageops::pictureWithAlpha(board, *id), {&size, 1});
        picture = std::move(reduced.front());
        break;
      }
  }
  return pictures;
}

}  // namespace

bool isIconsetFolder(const fs::path& path) {
  // A trailing separator leaves no file name. For "a/b.iconset/", the parent "a/b.iconset"
  // supplies the extension.
  const fs::path named = path.has_filename() ? path : path.parent_path();
  std::string extension = named.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::error_code ec;
  // The error code keeps a missing or unreachable path from throwing; such a path simply counts as
  // no folder.
  return extension == ".iconset" && fs::is_directory(path, ec);
}

core::DecodedFamily readIconsetFolder(const fs::path& path) {
  core::DecodedFamily family;
  bool found = false;
  for (const IconsetFile& file : kIconsetFiles) {
    const fs::path at = path / file.name;
    // found is set even when the file later proves unreadable, so the folder-wide message appears
    // only when no list file exists at all.
    if (!core::pathPresent(at)) continue;
    found = true;
    std::error_code ec;
    std::optional<core::ByteBuffer> bytes;
    // An icon file of any size holds pictures of 1024 pixels at most: no more is loaded.
    if (fs::is_regular_file(at, ec)) bytes = core::readFileBytes(at, core::kMaxEmbeddedBytes);
    if (bytes)
      family.append(decodeIconFile(*bytes, at.string()));
    else
      family.say(core::msg::kUnsupportedFile, at.string());
  }
  if (!found) family.say(core::msg::kUnsupportedFile, path.string());
  return family;
}

void openIconsetFolder(core::CommandContext& ctx, const fs::path& path) {
  core::applyFamily(ctx, readIconsetFolder(path));
}

bool anyIconsetSource(const core::IconSet& board) {
  return std::any_of(core::kSquareColourSlots.begin(), core::kSquareColourSlots.end(), [&](core::SlotId id) {
    // No list file is 48 pixels, and a 48-pixel picture is smaller than the 64-pixel file, so that
    // slot alone would write nothing.
    return id != core::SlotId::ic48 && board.slot(id).holdsPicture();
  });
}

Encoded iconsetFiles(const core::IconSet& board, const fs::path& path) {
  if (!anyIconsetSource(board)) return Encoded::refused();
  const auto pictures = iconsetPictures(board);
  // Every file encoded side by side.
  std::vector<std::optional<core::ByteBuffer>> pngs(kIconsetFiles.size());
  // Each task writes only its own index, so the tasks share no output.
  core::parallelFor(pngs.size(), core::hardwareThreads(), [&](std::size_t i) {
    if (pictures[i]) pngs[i] = core::encodePng(*pictures[i]);
  });
  Encoded encoded;
  for (std::size_t i = 0; i < kIconsetFiles.size(); ++i) {
    const std::string at = (path / kIconsetFiles[i].name).string();
    // A missing picture marks the path stale. A failed encoding abandons the whole folder at that
    // file, dropping the files already collected.
    if (!pictures[i]) encoded.stale.push_back(at);
    else if (!pngs[i]) return Encoded::failed(at);
    else encoded.files.push_back({at, std::move(*pngs[i])});
  }
  return encoded;
}

}  // namespace vexilo::formats
