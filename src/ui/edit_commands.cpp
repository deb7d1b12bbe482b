/*
 * Registers the Edit-menu and popup commands with the window. Each lambda asks the window for its
 * board, popup slot or selection when it runs, not when it is installed, so the commands follow
 * later changes. Clipboard commands make a QtClipboard per call. The turn and colour-depth
 * commands come from tables. ColourDepthMenu refreshes the depth items' check marks from
 * depthMenuChoice.
 */
#include "ui/edit_commands.h"

#include <QAction>

#include "flows/edit_commands.h"
#include "flows/interaction.h"
#include "flows/menu_state.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "imageops/colour_depth.h"
#include "imageops/premultiply.h"
#include "imageops/rotation.h"
#include "ui/main_window.h"
#include "ui/qt_clipboard.h"

namespace vexilo::ui {

using core::Command;
using core::PixelFormat;
using core::SlotId;

namespace {

// Copy from the Edit menu takes the image in view: the selected slot on the board tab, the
// visible pasteboard or palette image on the others.
SlotId copyTarget(MainWindow& w) {
  switch (w.shownTab()) {
    case core::MainTab::Pasteboard: return w.visiblePasteboard();
    case core::MainTab::Palettes: return w.visiblePalette();
    case core::MainTab::Board:
    case core::MainTab::Large:
    case core::MainTab::Dark: break;
  }
  // The Large and Dark tabs also copy the board's selected slot.
  return w.board().selected();
}

}  // namespace

void installEditCommands(MainWindow& window) {
  MainWindow* w = &window;
  // Copied into every command below; they hold only the window pointer, so each call reads current
  // state.
  auto board = [w]() -> core::IconSet& { return w->board(); };
  auto popup = [w] { return w->popupSlot(); };
  auto selected = [w] { return w->board().selected(); };

  // QtClipboard holds no state: each command takes a fresh one.
  w->setCommand(Command::Cut, [=] {
    QtClipboard clipboard;
    core::cutSlot(board(), clipboard, selected());
  });
  w->setCommand(Command::PopupCut, [=] {
    QtClipboard clipboard;
    core::cutSlot(board(), clipboard, popup());
  });
  w->setCommand(Command::Copy, [=] {
    QtClipboard clipboard;
    core::copySlot(board(), clipboard, copyTarget(*w));
  });
  w->setCommand(Command::PopupCopy, [=] {
    QtClipboard clipboard;
    core::copySlot(board(), clipboard, popup());
  });
  w->setCommand(Command::Paste, [=] { core::pasteSlot(board(), QtClipboard(), selected()); });
  w->setCommand(Command::PopupPaste, [=] { core::pasteSlot(board(), QtClipboard(), popup()); });
  w->setCommand(Command::WipeOut, [=] {
    core::wipeOut(board(), w->shownTab());
    // An empty board is nothing to save (closing then asks nothing); pictures left elsewhere are.
    if (core::holdsSavedPictures(board()))
      w->showStatus(QString::fromStdString(core::loadLocalString(core::msg::kOtherTabsHoldPictures, w->language())));
  });

  using imageops::Turn;
  for (const auto& [item, how] :
       {std::pair{Command::Rotate180, Turn::Half}, std::pair{Command::RotateRight, Turn::Right},
        std::pair{Command::RotateLeft, Turn::Left}, std::pair{Command::FlipHorizontal, Turn::FlipHorizontal},
        std::pair{Command::FlipVertical, Turn::FlipVertical}}) {
    // Copied to a plain variable so the lambda captures a value and not a structured binding.
    const Turn turn = how;
    w->setCommand(item, [=] { imageops::turnSlot(board(), popup(), turn); });
  }

  // Static, so the lambdas below use it without capturing it.
  static constexpr std::pair<Command, PixelFormat> kDepths[] = {
      {Command::ConvertTo32Bits, PixelFormat::Bits32}, {Command::ConvertTo8Bits, PixelFormat::Bits8},
      {Command::ConvertTo4Bits, PixelFormat::Bits4},   {Command::ConvertTo1Bit, PixelFormat::Bits1}};
  w->setCommand(Command::ColourDepthMenu, [=] {
    const auto choice = imageops::depthMenuChoice(board(), popup());
    // Exactly one depth item is checked when depthMenuChoice matches its format; none is checked
    // otherwise.
    for (const auto& [item, format] : kDepths) w->action(item)->setChecked(choice == format);
  });
  for (const auto& [item, format] : kDepths) {
    const PixelFormat target = format;
    w->setCommand(item, [=] { imageops::convertSlot(board(), popup(), target); });
  }

  w->setCommand(Command::CountColours, [=] {
    const int count = imageops::countSlotColours(board(), popup());
    // A count of 0 shows no message.
    if (count == 0) return;
    core::CommandContext ctx = w->context();
    core::showMessage(ctx.prompter, ctx.language, core::msg::kColourCount, std::to_string(count));
  });
  w->setCommand(Command::Premultiply, [=] { imageops::premultiplySlot(board(), popup()); });
  w->setCommand(Command::Demultiply, [=] { imageops::unpremultiplySlot(board(), popup()); });
}

}  // namespace vexilo::ui
