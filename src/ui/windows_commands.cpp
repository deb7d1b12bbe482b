#include "ui/windows_commands.h"

#include <QAction>
#include <QMenu>

#include "open/sized_family.h"
#include "ui/main_window.h"
#include "win/bmp_jpeg.h"
#include "win/ico_writer.h"

namespace vexilo::ui {

void installWindowsCommands(MainWindow& window) {
  using core::Command;
  const auto install = [&window](Command item, core::Outcome (*command)(core::CommandContext&)) {
    window.setCommand(item, [&window, command] { window.runSave(command, false); });
  };
  // Save > Windows Icon writes the board's sizes, or Windows' own when Options says so.
  window.setCommand(Command::SaveFamilyAsIco, [&window] {
    window.runSave([&window](core::CommandContext& ctx) {
      return window.settings().readWindowsIcoSizes() ? open::saveIcoSizes(ctx, open::kWindowsIcoSizes, nullptr, false)
                                                     : win::saveFamilyAsIco(ctx);
    }, true);
  });
  window.setCommand(Command::UseBoardIcoSizes, [&window] { window.settings().writeWindowsIcoSizes(false); });
  window.setCommand(Command::UseWindowsIcoSizes, [&window] { window.settings().writeWindowsIcoSizes(true); });
  QObject::connect(window.action(Command::IcoSizesMenu)->menu(), &QMenu::aboutToShow, &window, [&window] {
    const bool windowsSizes = window.settings().readWindowsIcoSizes();
    window.action(Command::UseBoardIcoSizes)->setChecked(!windowsSizes);
    window.action(Command::UseWindowsIcoSizes)->setChecked(windowsSizes);
  });
  install(Command::SaveSlotAsIco, win::saveSlotAsIco);
  install(Command::SaveSlotAsBmp, win::saveSlotAsBmp);
  install(Command::SaveSlotAsJpeg, win::saveSlotAsJpeg);
  install(Command::SaveSlotAsPng, win::saveSlotAsPng);
}

}  // namespace vexilo::ui
