#include "ui/windows_commands.h"

#include <string_view>

#include "ui/main_window.h"
#include "win/bmp_jpeg.h"
#include "win/ico_writer.h"

namespace vexilo::ui {

void installWindowsCommands(MainWindow& window) {
  const auto install = [&window](const char* name, core::Outcome (*command)(core::CommandContext&)) {
    const bool family = std::string_view(name) == "Wic";
    window.setCommand(name, [&window, command, family] {
      core::CommandContext ctx = window.context();
      if (command(ctx) == core::Outcome::Written && family) window.boardSaved();
    });
  };
  install("Wic", win::wicClick);
  install("Ico", win::icoClick);
  install("SBM", win::sbmClick);
  install("Jpg", win::jpgClick);
  install("Png", win::pngClick);
}

}  // namespace vexilo::ui
