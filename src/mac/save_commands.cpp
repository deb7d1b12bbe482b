#include "mac/save_commands.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/mask_alpha.h"
#include "imageops/masks.h"
#include "mac/icns.h"
#include "mac/icon_elements.h"
#include "mac/resource_fork.h"

namespace vexilo::mac {

using core::SlotId;

namespace {

void padTo128(core::ByteBuffer& out) {
  out.resize((out.size() + 127) / 128 * 128, 0);
}

void setIcnsLength(core::ByteBuffer& icns) {
  core::writeBE32(icns.data() + 4, static_cast<std::uint32_t>(icns.size()));
}

// The picture the ICN# element is made of, whether it shows opaque as black, and whether it was
// derived from ic32 (no mask on the board to take). A pixel is in the mask where its level is at
// least half.
struct IcnSource {
  core::Bitmap picture;
  bool blackIsOpaque;
  bool derived = false;
};

// im32 when it holds a 1-bit mask (drawn, made or read as one); else the alpha of ic32 when it
// has its own; else im32 when it holds a picture; otherwise the mask of ic32, cut from its alpha
// only when ic32 was given a 32-bit picture: an 8-bit one widened to 32 bits by an earlier save
// or a copy has an alpha channel that says nothing, and is keyed on white as before it was widened.
std::optional<IcnSource> icnSource(const core::IconSet& board) {
  const core::Slot& mask = board.slot(SlotId::im32);
  const core::Slot& colour = board.slot(SlotId::ic32);
  const bool maskHeld = mask.holdsPicture();
  if (maskHeld && imageops::maskBlackIsOpaque(mask)) return IcnSource{*mask.picture, true};
  if (colour.holdsPicture() && core::hasOwnAlpha(*colour.picture))
    return IcnSource{core::alphaLevels(*colour.picture), false};
  if (maskHeld) return IcnSource{*mask.picture, false};
  if (!colour.holdsPicture()) return std::nullopt;
  const bool fromAlpha = colour.depth == core::depthOrdinal(core::PixelFormat::Bits32);
  core::Bitmap copy = *colour.picture;
  if (fromAlpha) copy.convertTo(core::PixelFormat::Bits32);
  return IcnSource{imageops::deriveMask(copy, fromAlpha), true, true};
}

// A derived mask put in im32, recorded as the two-colour mask it is: the 32-bit element
// written after the ICN# takes it.
void drawIcnMask(core::IconSet& board, const core::Bitmap& mask) {
  board.drawIntoSlot(SlotId::im32, mask);
  board.slot(SlotId::im32).depth = core::depthOrdinal(core::PixelFormat::Bits1);
}

}  // namespace

core::ByteBuffer macBinaryFile(core::Bytes dataFork, core::Bytes resourceFork, std::uint32_t date) {
  core::ByteBuffer out(128, 0);
  out[1] = 5;
  std::memcpy(&out[2], "Icon\r", 5);
  std::memcpy(&out[65], "ICNSMACS", 8);
  core::writeBE16(&out[73], 0x4000);  // the invisible flag
  core::writeBE32(&out[83], static_cast<std::uint32_t>(dataFork.size()));
  core::writeBE32(&out[87], static_cast<std::uint32_t>(resourceFork.size()));
  core::writeBE32(&out[91], date);
  core::writeBE32(&out[95], date);
  out.insert(out.end(), dataFork.begin(), dataFork.end());
  padTo128(out);
  // The resource fork is padded too: MacBinary decoders expect whole 128-byte blocks.
  out.insert(out.end(), resourceFork.begin(), resourceFork.end());
  padTo128(out);
  return out;
}

std::optional<core::ByteBuffer> buildIcnElement(const core::IconSet& board) {
  const auto source = icnSource(board);
  if (!source) return std::nullopt;
  std::array<std::uint8_t, 128> bits{};
  bool any = false;
  for (int y = 0; y < 32 && y < source->picture.height(); ++y)
    for (int x = 0; x < 32 && x < source->picture.width(); ++x)
      if (imageops::maskLevel(source->picture, x, y, source->blackIsOpaque) >= 128) {
        bits[static_cast<std::size_t>(y) * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        any = true;
      }
  if (!any) bits.fill(0xFF);
  core::ByteBuffer element = {'I', 'C', 'N', '#'};
  core::appendBE32(element, 8 + 256);
  // The black-and-white image and its mask are the same bitmap.
  element.insert(element.end(), bits.begin(), bits.end());
  element.insert(element.end(), bits.begin(), bits.end());
  return element;
}

std::optional<core::ByteBuffer> buildIcl8Element(const core::IconSet& board) {
  if (board.slot(SlotId::ic32).depth == 0) return std::nullopt;
  core::ByteBuffer element;
  writeElement8(board, element, SlotId::ic32, 32);
  return element;
}

std::optional<core::ByteBuffer> customIconIcns(const core::IconSet& board) {
  if (const auto source = icnSource(board); source && source->derived) {
    core::IconSet withMask = board;
    drawIcnMask(withMask, source->picture);
    return customIconIcns(withMask);
  }
  const auto icn = buildIcnElement(board);
  if (!icn) return std::nullopt;
  core::ByteBuffer icns = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  icns.insert(icns.end(), icn->begin(), icn->end());
  if (const auto icl = buildIcl8Element(board)) icns.insert(icns.end(), icl->begin(), icl->end());
  writeElement32(board, icns, SlotId::ic32, 32, SlotId::im32);
  writeElement32(board, icns, SlotId::ic48, 48, SlotId::im48);
  setIcnsLength(icns);
  return icns;
}

std::optional<core::ByteBuffer> familyMacBinary(const core::IconSet& board, bool withDataFork, std::uint32_t date) {
  const core::ByteBuffer icns = writeIcnsFamily(board);
  if (icns.size() <= 8) return std::nullopt;  // no element
  const core::ByteBuffer fork = writeResourceFork({{{'i', 'c', 'n', 's'}, icns}});
  return macBinaryFile(withDataFork ? core::Bytes(icns) : core::Bytes(), fork, date);
}

std::optional<core::ByteBuffer> slotMacBinary(const core::IconSet& board, core::SlotId slot, std::uint32_t date) {
  const auto icns = writeSlotIcns(board, slot);
  if (!icns) return std::nullopt;
  return macBinaryFile({}, writeResourceFork({{{'i', 'c', 'n', 's'}, *icns}}), date);
}

std::optional<core::ByteBuffer> customIconMacBinary(const core::IconSet& board, std::uint32_t date) {
  const auto icns = customIconIcns(board);
  if (!icns) return std::nullopt;
  // The resources hold the elements without their 8-byte headers, the icns whole.
  const core::Bytes all(*icns);
  const std::size_t icnAt = 8, iclAt = icnAt + 8 + 256;
  const bool hasIcl = all.size() >= iclAt + 8 + 1024 && std::memcmp(&all[iclAt], "icl8", 4) == 0;
  std::vector<Resource> resources;
  if (hasIcl) resources.push_back({{'i', 'c', 'l', '8'}, all.subspan(iclAt + 8, 1024)});
  resources.push_back({{'I', 'C', 'N', '#'}, all.subspan(icnAt + 8, 256)});
  resources.push_back({{'i', 'c', 'n', 's'}, all});
  return macBinaryFile(all, writeResourceFork(resources), date);
}

void prepareCustomIcon(core::IconSet& board) {
  const auto source = icnSource(board);
  if (!source) return;
  if (source->derived) drawIcnMask(board, source->picture);
  prepareElement32(board, SlotId::ic32, SlotId::im32, 32);
  prepareElement32(board, SlotId::ic48, SlotId::im48, 48);
}

}  // namespace vexilo::mac
