#include "ui/windows_commands.h"

#include <QAction>
#include <QMenu>

#include "ui/main_window.h"

namespace vexilo::ui {

void installWindowsCommands(MainWindow& window) {
  using core::Command;
  // Save > Windows Icon writes the board's sizes, or Windows' own when this says so.
  window.setCommand(Command::UseBoardIcoSizes, [&window] { window.settings().writeWindowsIcoSizes(false); });
  window.setCommand(Command::UseWindowsIcoSizes, [&window] { window.settings().writeWindowsIcoSizes(true); });
  QObject::connect(window.action(Command::IcoSizesMenu)->menu(), &QMenu::aboutToShow, &window, [&window] {
    const bool windowsSizes = window.settings().readWindowsIcoSizes();
    window.action(Command::UseBoardIcoSizes)->setChecked(!windowsSizes);
    window.action(Command::UseWindowsIcoSizes)->setChecked(windowsSizes);
  });
}

}  // namespace vexilo::ui
