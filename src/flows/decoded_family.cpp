/*
 * Builds and applies a DecodedFamily: readers collect pictures and messages through offer and say,
 * append joins nested readings, and applyFamily routes each picture to a slot or the pasteboard by
 * its appearance and gap rule, then shows the messages in order; reportReading adds a file's
 * closing message.
 */
#include "flows/decoded_family.h"

#include "flows/interaction.h"
#include "core/messages.h"

namespace vexilo::core {

void DecodedFamily::append(DecodedFamily other) {
  for (DecodedPicture& p : other.pictures) pictures.push_back(std::move(p));
  for (DecodedMessage& m : other.messages) messages.push_back(std::move(m));
  // A later source or template element replaces an earlier one; an absent one leaves the earlier
  // in place.
  if (other.source) source = std::move(other.source);
  if (other.templateElement) templateElement = std::move(other.templateElement);
  damaged = damaged || other.damaged;
}

void DecodedFamily::offerWithAlphaMask(std::optional<SlotId> colour, std::optional<SlotId> mask,
                                       Bitmap picture, std::optional<Hotspot> hotspot) {
  std::optional<Bitmap> levels;
  // The alpha levels are taken before the picture is moved into offer.
  if (mask) levels = alphaLevels(picture);
  offer(colour, std::move(picture), hotspot);
  if (levels) offer(mask, std::move(*levels));
}

void DecodedFamily::offerToGap(SlotId colour, Bitmap picture) {
  // The mask first, while its colour slot is still as it was.
  const SlotId mask = slotInfo(colour).partner;
  // When the slot's partner is itself, no mask is pushed.
  if (mask != colour) pictures.push_back({mask, alphaLevels(picture), true, std::nullopt});
  pictures.push_back({colour, std::move(picture), true, std::nullopt});
}

DecodedPicture importedPicture(Bitmap picture) {
  const int width = picture.width();
  // Only the width is looked at: a 48 × 20 picture still goes to ic48.
  return {colourSlotOf(width, width).value_or(SlotId::ic128), std::move(picture)};
}

namespace {

bool isEmpty(const Slot& slot) { return !slot.filled() && !slot.picture; }

bool gapOpen(const IconSet& board, SlotId id) {
  const SlotInfo& info = slotInfo(id);
  return isEmpty(board.slot(id)) && (info.kind != SlotKind::Mask || isEmpty(board.slot(info.partner)));
}

}  // namespace

void applyFamily(CommandContext& ctx, const DecodedFamily& family) {
  for (const DecodedPicture& p : family.pictures) {
    if (p.appearance == Appearance::Tinted) continue;
    IconSet& board = p.appearance == Appearance::Dark ? ctx.board.editDark() : ctx.board;
    // A picture with no slot, a template, or a gap-filler whose gap is taken goes only to the
    // pasteboard of the board it belongs to, the dark family's for a dark picture.
    if (p.appearance == Appearance::Template || !p.slot || (p.fillsGap && !gapOpen(board, *p.slot)))
      board.addToPasteboard(p.bitmap);
    else
      board.offerBitmap(*p.slot, p.bitmap, p.hotspot, p.profile);
  }
  if (family.source) ctx.board.setSourcePicture(*family.source);
  if (family.templateElement) ctx.board.setKeptTemplate(family.templateElement);
  for (const DecodedMessage& m : family.messages)
    showMessage(ctx.prompter, ctx.language, m.id, m.argument, m.second);
}

void reportReading(DecodedFamily& family, std::string_view path) {
  if (family.damaged)
    family.say(msg::kDamagedFile, std::string(path));
  else if (family.pictures.empty() && family.messages.empty())
    family.say(msg::kNoPictureRead, std::string(path));
}

}  // namespace vexilo::core
