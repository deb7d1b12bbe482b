// What a reader found in a file, before anything reaches the board: the pictures in file order,
// each with the slot it is offered to, and the messages it has for the person at the screen.
// Readers are functions from bytes to a DecodedFamily; applyFamily puts one on the board.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bitmap.h"
#include "flows/command_context.h"
#include "core/messages.h"

namespace vexilo::core {

// Which look of the icon a picture is: the default one, macOS's dark or tinted appearance, or a
// template (a menu-bar silhouette), which goes to the pasteboard only.
enum class Appearance : std::uint8_t { Default, Dark, Tinted, Template };

struct DecodedPicture {
  // The slot it is offered to under the depth rule (and the pasteboard with it); none: the
  // pasteboard of its width class only.
  std::optional<SlotId> slot;
  Bitmap bitmap;
  // Only to fill a gap: placed when its slot is empty (a mask also only beside an empty colour
  // slot), else it goes to the pasteboard alone. A rendered drawing leaves what is there.
  bool fillsGap = false;
  // A cursor's hotspot, which the slot takes with the picture.
  std::optional<Hotspot> hotspot = std::nullopt;
  Appearance appearance = Appearance::Default;
  // The description of the colour profile the picture was converted from, which the slot
  // takes with it; empty for an untagged picture.
  std::string profile = {};
};

struct DecodedMessage {
  int id;                // string-table identifier (core::msg)
  std::string argument;  // put in place of its "%s" (or "%1"), when it has one
  std::string second;    // put in place of a second "%s", when it has one
};

struct DecodedFamily {
  std::vector<DecodedPicture> pictures;
  std::vector<DecodedMessage> messages;
  // The whole picture of a PNG, BMP or JPEG file, whatever its size: kept by the board for
  // Create All Sizes beside what the pictures above put on it.
  std::optional<Bitmap> source;
  // Part of the file could not be read: an element or entry running past the end of the file or
  // of its container, a header contradicting the file's length, coded data ending early, a
  // picture its decoder refused. Such parts are left out whole; the pictures read stay.
  bool damaged = false;
  // An icns family's template element (sbtp), whole, for the board to write back as it is.
  std::shared_ptr<const ByteBuffer> templateElement;

  void offer(std::optional<SlotId> slot, Bitmap bitmap, std::optional<Hotspot> hotspot = std::nullopt) {
    pictures.push_back({slot, std::move(bitmap), false, hotspot});
  }
  // Offers a 32-bit picture to `colour` (with its hotspot), and its alpha as an 8-bit grey mask
  // (0 transparent, 255 opaque) to `mask` when there is one.
  void offerWithAlphaMask(std::optional<SlotId> colour, std::optional<SlotId> mask, Bitmap picture,
                          std::optional<Hotspot> hotspot = std::nullopt);
  // A 32-bit picture and its alpha as an 8-bit mask, offered to fill the gaps of the board only.
  void offerToGap(SlotId colour, Bitmap picture);
  void say(int id, std::string argument = {}, std::string second = {}) {
    messages.push_back({id, std::move(argument), std::move(second)});
  }
  // Message kPictureTooLarge: the picture of the file at `path` is refused for its size, width × height.
  void sayTooLarge(std::string_view path, std::int64_t width, std::int64_t height) {
    say(msg::kPictureTooLarge, std::string(path), std::to_string(width) + " × " + std::to_string(height));
  }
  // Appends another reading after this one (a fork inside an envelope, an entry of a file).
  void append(DecodedFamily other);
};

// A picture imported whole (a BMP, JPEG or PNG file, a bitmap of an executable): offered, under
// the depth rule, to the colour slot of a square icon of its width (16 ic16, 32 ic32, 48 ic48,
// 128 ic128, 256 ic256, 512 ic512, 1024 ic1024), any other width to ic128; a larger picture is
// clipped, a smaller one covers the top-left part.
DecodedPicture importedPicture(Bitmap picture);

// Offers the pictures to their slots in order (a slot keeps the deepest picture it is offered,
// and of equal depths the first; every picture also goes to its pasteboard), then shows the
// messages in order, each in the box of its kind. Pictures of the dark appearance go to the
// board's dark family by the same rules, templates to the pasteboard alone; tinted ones are left.
void applyFamily(CommandContext& ctx, const DecodedFamily& family);

// Adds the message of a file that was not read whole (kDamagedFile), or of one that gave neither a
// picture nor any message (kNoPictureRead), naming `path`. Called once for each file read.
void reportReading(DecodedFamily& family, std::string_view path);

}  // namespace vexilo::core
