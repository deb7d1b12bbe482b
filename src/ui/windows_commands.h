// The Windows save commands: File > Save > Windows Icon, and the pop-up's Icon File (Windows),
// Bitmap File, JPEG File and PNG File; the choice of Options > Windows Icon Sizes.
#pragma once

namespace vexilo::ui {

class MainWindow;

// Registers SaveFamilyAsIco, SaveSlotAsIco, SaveSlotAsBmp, SaveSlotAsJpeg, SaveSlotAsPng,
// UseBoardIcoSizes and UseWindowsIcoSizes with the window. Calling it again replaces them by
// equal ones.
void installWindowsCommands(MainWindow& window);

}  // namespace vexilo::ui
