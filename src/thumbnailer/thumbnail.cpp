#include "thumbnailer/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/element_types.h"
#include "core/file_io.h"
#include "core/mask_alpha.h"
#include "flows/command_context.h"
#include "flows/interaction.h"
#include "formats/open_command.h"
#include "imageops/all_sizes.h"
#include "imageops/resize.h"
#include "mac/icns.h"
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

int side(const core::Bitmap& b) { return std::max(b.width(), b.height()); }

// Of sides, the index of the smallest at least `size`, else of the largest; the first of equals.
template <class Side>
std::size_t bestFit(std::size_t count, int size, const Side& sideOf) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const int a = sideOf(i), b = sideOf(best);
    const bool aFits = a >= size, bFits = b >= size;
    if (aFits != bFits ? aFits : aFits ? a < b : a > b) best = i;
  }
  return best;
}

// An executable's first icon group alone, so that a large library's other icons are never
// decoded; of an icns family, the coded elements of one size; the whole file's reading for every
// other kind.
core::DecodedFamily readFamily(const std::string& path, int size) {
  const int kind = formats::sniffFileKind(path);
  if (kind != formats::kExecutable && kind != formats::kIcns) return formats::readIconFile(path);
  const auto bytes = core::readFileBytes(path);
  if (!bytes) return formats::readIconFile(path);
  core::DecodedFamily family;
  if (kind == formats::kIcns) {
    family = mac::decodeIcns(icnsForSize(*bytes, size));
  } else if (const std::vector<win::IconGroup> groups = win::listIconGroups(*bytes); !groups.empty()) {
    family = win::decodeIconGroup(*bytes, groups.front());
  }
  core::reportReading(family, path);
  return family;
}

}  // namespace

core::ByteBuffer icnsForSize(core::Bytes file, int size) {
  if (file.size() < 8) return {file.begin(), file.end()};
  std::vector<core::Bytes> kept, coded;
  std::vector<int> classicSides, codedSides;
  std::size_t at = 8;
  const std::size_t end = std::min<std::size_t>(file.size(), core::readBE32(file.data() + 4));
  while (at + 8 <= end) {
    const std::size_t length = core::readBE32(file.data() + at + 4);
    if (length < 8 || length > end - at) return {file.begin(), file.end()};
    const core::Bytes element = file.subspan(at, length);
    const core::ElementType* type = core::findElementType(element.first(4));
    if (type && type->role == core::ElementRole::Encoded) {
      coded.push_back(element);
      codedSides.push_back(type->width);
    } else if (!type || type->role != core::ElementRole::Nested || type->name() == "sbtp") {
      kept.push_back(element);
      if (type && type->role == core::ElementRole::Colour) classicSides.push_back(type->width);
    }
    at += length;
  }
  if (at != end || end != file.size()) return {file.begin(), file.end()};
  // None when a classic picture fits as well.
  std::vector<int> sides = classicSides;
  sides.insert(sides.end(), codedSides.begin(), codedSides.end());
  const std::size_t best = bestFit(sides.size(), size, [&](std::size_t i) { return sides[i]; });
  if (!coded.empty() && best >= classicSides.size()) kept.push_back(coded[best - classicSides.size()]);
  core::ByteBuffer family(file.begin(), file.begin() + 8);
  for (core::Bytes element : kept) family.insert(family.end(), element.begin(), element.end());
  core::writeBE32(family.data() + 4, static_cast<std::uint32_t>(family.size()));
  return family;
}

std::variant<core::Bitmap, core::DecodedMessage> thumbnail(const std::string& path, int size) {
  const core::DecodedFamily family = readFamily(path, size);
  if (family.damaged) return core::DecodedMessage{core::msg::kDamagedFile, path, {}};
  // The board sorts the pictures as the window shows them: the deepest of each size, the first
  // frame of a cursor, the default appearance (dark and tinted pictures stay off it).
  core::IconSet board{core::IconSet::WithoutPasteboards{}};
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
  const auto chosen = candidates.begin() + static_cast<std::ptrdiff_t>(
      bestFit(candidates.size(), size, [&](std::size_t i) { return side(candidates[i]); }));
  if (side(*chosen) <= size) return std::move(*chosen);  // never enlarged
  const double scale = static_cast<double>(size) / side(*chosen);
  const imageops::PictureSize to{std::max(1, static_cast<int>(std::lround(chosen->width() * scale))),
                                 std::max(1, static_cast<int>(std::lround(chosen->height() * scale)))};
  return imageops::resizeLanczos(*chosen, std::span(&to, 1)).front();
}

}  // namespace vexilo::thumbnailer
