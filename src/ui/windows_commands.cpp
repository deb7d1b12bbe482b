#include "ui/windows_commands.h"

#include <QAction>
#include <QMenu>

#include "open/sized_family.h"
#include "ui/main_window.h"
#include "win/bmp_jpeg.h"
#include "win/ico_writer.h"

namespace vexilo::ui {

void installWindowsCommands(MainWindow& window) {
  const auto install = [&window](const char* name, core::Outcome (*command)(core::CommandContext&)) {
    window.setCommand(name, [&window, command] { window.runSave(command, false); });
  };
  // Save > Windows Icon writes the board's sizes, or Windows' own when Options says so.
  window.setCommand("Wic", [&window] {
    window.runSave([&window](core::CommandContext& ctx) {
      return window.settings().readWindowsIcoSizes() ? open::saveIcoSizes(ctx, open::kWindowsIcoSizes, nullptr, false)
                                                     : win::saveFamilyAsIco(ctx);
    }, true);
  });
  window.setCommand("WSb", [&window] { window.settings().writeWindowsIcoSizes(false); });
  window.setCommand("WSw", [&window] { window.settings().writeWindowsIcoSizes(true); });
  QObject::connect(window.action("WSz")->menu(), &QMenu::aboutToShow, &window, [&window] {
    const bool windowsSizes = window.settings().readWindowsIcoSizes();
    window.action("WSb")->setChecked(!windowsSizes);
    window.action("WSw")->setChecked(windowsSizes);
  });
  install("Ico", win::saveSlotAsIco);
  install("SBM", win::saveSlotAsBmp);
  install("Jpg", win::saveSlotAsJpeg);
  install("Png", win::saveSlotAsPng);
}

}  // namespace vexilo::ui
