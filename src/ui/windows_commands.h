// The choice of Options > Windows Icon Sizes, which File > Save > Windows Icon follows (the save
// commands themselves are rows of the format table).
#pragma once

namespace vexilo::ui {

class MainWindow;

// Registers UseBoardIcoSizes and UseWindowsIcoSizes with the window. Calling it again replaces them by
// equal ones.
void installWindowsCommands(MainWindow& window);

}  // namespace vexilo::ui
