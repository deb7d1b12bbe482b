#include "thumbnailer/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/file_io.h"
#include "core/mask_alpha.h"
#include "flows/command_context.h"
#include "flows/interaction.h"
#include "formats/open_command.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "win/icon_groups.h"

namespace vexilo::thumbnailer {

namespace {

// Nobody is at the screen: the family's messages are looked at before it reaches the board.
class Silent : public core::Prompter {
 public:
  void showInfo(const std::string&, core::MessageKind) override {}
  bool askYesNo(const std::string&) override { return false; }
  std::optional<std::string> askOpenPath(const core::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> askSavePath(const core::FileDialogRequest&) override { return std::nullopt; }
};

// An executable's first icon group alone, so that a large library's other icons are never
// decoded; the whole file's reading for every other kind.
core::DecodedFamily readFamily(const std::string& path) {
  if (formats::sniffFileKind(path) == formats::kExecutable)
    if (const auto bytes = core::readFileBytes(path)) {
      const std::vector<win::IconGroup> groups = win::listIconGroups(*bytes);
      core::DecodedFamily family = groups.empty() ? core::DecodedFamily{} : win::decodeIconGroup(*bytes, groups.front());
      core::reportReading(family, path);
      return family;
    }
  return formats::readIconFile(path);
}

int side(const core::Bitmap& b) { return std::max(b.width(), b.height()); }

}  // namespace

std::variant<core::Bitmap, core::DecodedMessage> thumbnail(const std::string& path, int size) {
  const core::DecodedFamily family = readFamily(path);
  if (family.damaged) return core::DecodedMessage{core::msg::kDamagedFile, path, {}};
  // The board sorts the pictures as the window shows them: the deepest of each size, the first
  // frame of a cursor, the default appearance (dark and tinted pictures stay off it).
  core::IconSet board;
  Silent silent;
  core::CommandContext ctx{board, silent};
  core::applyFamily(ctx, family);
  std::vector<core::Bitmap> candidates;
  if (board.sourcePicture()) candidates.push_back(*board.sourcePicture());
  for (core::SlotId id : core::kSquareColourSlots)
    if (board.slot(id).picture) candidates.push_back(imageops::pictureWithAlpha(board, id));
  // Sizes no slot holds (24, 64 pixels...), in file order: a cursor's first frame before the others.
  for (const core::DecodedPicture& p : family.pictures)
    if (!p.slot && p.appearance == core::Appearance::Default) candidates.push_back(p.bitmap);
  // Only a black-and-white icon, a mini icon or a menu-bar template, when the file holds nothing else.
  for (core::SlotId id : {core::SlotId::icNB, core::SlotId::ic12})
    if (candidates.empty() && board.slot(id).picture) candidates.push_back(core::pictureWithMaskAlpha(board, id));
  if (candidates.empty())
    for (const core::DecodedPicture& p : family.pictures)
      if (p.appearance == core::Appearance::Template) candidates.push_back(p.bitmap);
  std::erase_if(candidates, [](const core::Bitmap& b) { return b.empty(); });
  if (candidates.empty()) {
    for (const core::DecodedMessage& m : family.messages)
      if (core::messageKind(m.id) != core::MessageKind::Information) return m;
    return core::DecodedMessage{core::msg::kNoPictureRead, path, {}};
  }
  // The smallest at least `size`, else the largest.
  const auto chosen = std::min_element(candidates.begin(), candidates.end(), [size](const auto& a, const auto& b) {
    const bool aLarge = side(a) >= size, bLarge = side(b) >= size;
    if (aLarge != bLarge) return aLarge;
    return aLarge ? side(a) < side(b) : side(a) > side(b);
  });
  if (side(*chosen) <= size) return std::move(*chosen);  // never enlarged
  const double scale = static_cast<double>(size) / side(*chosen);
  const imageops::PictureSize to{std::max(1, static_cast<int>(std::lround(chosen->width() * scale))),
                                 std::max(1, static_cast<int>(std::lround(chosen->height() * scale)))};
  return imageops::resizeLanczos(*chosen, std::span(&to, 1)).front();
}

}  // namespace vexilo::thumbnailer
