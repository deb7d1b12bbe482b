// The window's menus and their items, each named for what it does: the menu rules and the window
// share these names, so that an item misspelt does not compile.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <string_view>

namespace vexilo::core {

// The order of the enumerators is the order of kCommands' rows and fixes each command's value; a
// new command goes in both places at the same position, or the static_assert below fails.
enum class Command {
  // The menu bar.
  FileMenu, EditMenu, OptionsMenu, ToolsMenu, HelpMenu,
  // File.
  NewFamily, Import, SaveMenu, SaveMacIconMenu, SaveDataFork, SaveResourceFork, SaveBothForks,
  // Reopen1 to Reopen5 must stay consecutive: reopenItem(k) is Reopen1's value plus k, so
  // reopenItem(2) is Reopen3, and k of 5 would name Quit.
  SaveIconset, SaveIconBundle, SaveWebIcons, SaveFamilyAsIco, SaveXcursor, SaveXcursorTheme, SaveCursor, PrinterSetup, Print, ReopenMenu, Reopen1, Reopen2, Reopen3,
  Reopen4, Reopen5, Quit,
  // Edit.
  Undo, Redo, Cut, Copy, Paste, CreateAllMasks, CreateAllSizes, WipeOut,
  // Options.
  LanguageMenu, UseEnglish, UseFrench, IcoSizesMenu, UseBoardIcoSizes, UseWindowsIcoSizes, MacosShapeAllSizes,
  SmallestFiles,
  // Tools.
  CheckFile,
  // Help.
  HelpTopics, HelpSearch, HelpIndex, OnlineSupport, About,
  // The pop-up menu of an image: its commands act on that image.
  ViewPicture, PopupCut, PopupCopy, CopyThisPicture, PopupPaste, ColourDepthMenu, ConvertTo32Bits,
  ConvertTo8Bits, ConvertTo4Bits, ConvertTo1Bit, RotationMenu, Rotate180, RotateRight, RotateLeft,
  FlipHorizontal, FlipVertical, CountColours, PremultiplicationMenu, Premultiply, Demultiply,
  SaveImageMenu, SaveSlotAsBmp, SaveSlotAsJpeg, SaveSlotAsPng, SaveSlotAsIcns, SaveSlotAsResource,
  // CreateMask is last; the static_assert counts the table against its value plus one, so a
  // command added after it must change that check.
  SaveCustomIcon, SaveSlotAsIco, CreateMask,
};

// Each command's name (as spelt above: the object name of its item) and the string ids of its
// caption and hint (0: none; the recent files' items show the files' names).
struct CommandInfo {
  // Must equal the row's own index; commandInfo relies on it.
  Command command;
  // The spelling of the enumerator, used as the item's object name; the static_assert checks the
  // order, not this spelling.
  std::string_view name;
  // String-table id of the caption, 0 for none; several commands share one, e.g. PopupCut and Cut
  // both use 6521.
  int caption;
  // String-table id of the hint, 0 for none, as for the Reopen items and most pop-up items.
  int hint;
};

// One row per command, indexed by the enumerator's value; inline constexpr, so every translation
// unit shares one table and commandInfo can run at compile time. Caption ids do not follow enum
// order: SaveSlotAsJpeg (6551) is numbered before SaveSlotAsBmp (6552) but comes after it here.
inline constexpr CommandInfo kCommands[] = {
    // The menu bar.
    {Command::FileMenu, "FileMenu", 6500, 6600},
    {Command::EditMenu, "EditMenu", 6520, 6620},
    {Command::OptionsMenu, "OptionsMenu", 6530, 6630},
    {Command::ToolsMenu, "ToolsMenu", 7820, 7821},
    {Command::HelpMenu, "HelpMenu", 6540, 6640},
    // File.
    {Command::NewFamily, "NewFamily", 7550, 7551},
    {Command::Import, "Import", 6501, 6601},
    {Command::SaveMenu, "SaveMenu", 6502, 6602},
    {Command::SaveMacIconMenu, "SaveMacIconMenu", 6510, 0},
    {Command::SaveDataFork, "SaveDataFork", 6512, 0},
    {Command::SaveResourceFork, "SaveResourceFork", 6513, 0},
    {Command::SaveBothForks, "SaveBothForks", 6514, 0},
    {Command::SaveIconset, "SaveIconset", 7230, 0},
    {Command::SaveIconBundle, "SaveIconBundle", 7670, 0},
    {Command::SaveWebIcons, "SaveWebIcons", 7710, 0},
    {Command::SaveFamilyAsIco, "SaveFamilyAsIco", 6511, 0},
    {Command::SaveXcursor, "SaveXcursor", 7591, 0},
    {Command::SaveXcursorTheme, "SaveXcursorTheme", 7605, 0},
    {Command::SaveCursor, "SaveCursor", 7590, 0},
    {Command::PrinterSetup, "PrinterSetup", 6505, 6605},
    {Command::Print, "Print", 6504, 6604},
    {Command::ReopenMenu, "ReopenMenu", 6506, 6606},
    {Command::Reopen1, "Reopen1", 0, 0},
    {Command::Reopen2, "Reopen2", 0, 0},
    {Command::Reopen3, "Reopen3", 0, 0},
    {Command::Reopen4, "Reopen4", 0, 0},
    {Command::Reopen5, "Reopen5", 0, 0},
    {Command::Quit, "Quit", 6503, 6603},
    // Edit.
    {Command::Undo, "Undo", 6527, 6627},
    {Command::Redo, "Redo", 6528, 6628},
    {Command::Cut, "Cut", 6521, 6621},
    {Command::Copy, "Copy", 6522, 6622},
    {Command::Paste, "Paste", 6523, 6623},
    {Command::CreateAllMasks, "CreateAllMasks", 6524, 6624},
    {Command::CreateAllSizes, "CreateAllSizes", 6529, 6629},
    {Command::WipeOut, "WipeOut", 6526, 6626},
    // Options.
    {Command::LanguageMenu, "LanguageMenu", 6531, 6631},
    {Command::UseEnglish, "UseEnglish", 7240, 0},
    {Command::UseFrench, "UseFrench", 7241, 0},
    {Command::IcoSizesMenu, "IcoSizesMenu", 7401, 7404},
    {Command::UseBoardIcoSizes, "UseBoardIcoSizes", 7402, 7405},
    {Command::UseWindowsIcoSizes, "UseWindowsIcoSizes", 7403, 7406},
    {Command::MacosShapeAllSizes, "MacosShapeAllSizes", 7650, 7651},
    {Command::SmallestFiles, "SmallestFiles", 7730, 7731},
    // Tools.
    {Command::CheckFile, "CheckFile", 7822, 7823},
    // Help.
    {Command::HelpTopics, "HelpTopics", 6543, 6643},
    {Command::HelpSearch, "HelpSearch", 6546, 6646},
    {Command::HelpIndex, "HelpIndex", 6545, 6645},
    {Command::OnlineSupport, "OnlineSupport", 6544, 6644},
    {Command::About, "About", 6541, 6641},
    // The pop-up menu.
    {Command::ViewPicture, "ViewPicture", 7215, 7216},
    {Command::PopupCut, "PopupCut", 6521, 6621},
    {Command::PopupCopy, "PopupCopy", 6522, 6622},
    {Command::CopyThisPicture, "CopyThisPicture", 7217, 7218},
    {Command::PopupPaste, "PopupPaste", 6523, 6623},
    {Command::ColourDepthMenu, "ColourDepthMenu", 6566, 0},
    {Command::ConvertTo32Bits, "ConvertTo32Bits", 6567, 0},
    {Command::ConvertTo8Bits, "ConvertTo8Bits", 6568, 0},
    {Command::ConvertTo4Bits, "ConvertTo4Bits", 6569, 0},
    {Command::ConvertTo1Bit, "ConvertTo1Bit", 6570, 0},
    {Command::RotationMenu, "RotationMenu", 6555, 0},
    {Command::Rotate180, "Rotate180", 6556, 0},
    {Command::RotateRight, "RotateRight", 6558, 0},
    {Command::RotateLeft, "RotateLeft", 6557, 0},
    {Command::FlipHorizontal, "FlipHorizontal", 6559, 0},
    {Command::FlipVertical, "FlipVertical", 6560, 0},
    {Command::CountColours, "CountColours", 6561, 0},
    {Command::PremultiplicationMenu, "PremultiplicationMenu", 6562, 0},
    {Command::Premultiply, "Premultiply", 6563, 0},
    {Command::Demultiply, "Demultiply", 6564, 0},
    {Command::SaveImageMenu, "SaveImageMenu", 6550, 0},
    {Command::SaveSlotAsBmp, "SaveSlotAsBmp", 6552, 0},
    {Command::SaveSlotAsJpeg, "SaveSlotAsJpeg", 6551, 0},
    {Command::SaveSlotAsPng, "SaveSlotAsPng", 6572, 0},
    {Command::SaveSlotAsIcns, "SaveSlotAsIcns", 6553, 0},
    {Command::SaveSlotAsResource, "SaveSlotAsResource", 6565, 0},
    {Command::SaveCustomIcon, "SaveCustomIcon", 6571, 0},
    {Command::SaveSlotAsIco, "SaveSlotAsIco", 6554, 0},
    {Command::CreateMask, "CreateMask", 6525, 6625},
};

// In the order of the enum, so that a command's row is found by its value.
static_assert([] {
  // Checked at compile time: row i must hold the command whose value is i, e.g. row 0 FileMenu and
  // row 5 NewFamily.
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    if (static_cast<std::size_t>(kCommands[i].command) != i) return false;
  // Rows in order are not enough: the table must also end at CreateMask, so that no command is
  // left without a row.
  return std::size(kCommands) == static_cast<std::size_t>(Command::CreateMask) + 1;
}());

// The command must be one of the enumerators; its row is picked by indexing with its value, with
// no search.
constexpr const CommandInfo& commandInfo(Command command) { return kCommands[static_cast<std::size_t>(command)]; }
// Constant time through commandInfo; the view points into the table's literals, so it stays valid
// for the program's whole run.
constexpr std::string_view commandName(Command command) { return commandInfo(command).name; }
// Writes commandName, so a command in a stream or test message reads as its enumerator's spelling.
std::ostream& operator<<(std::ostream& out, Command command);

// File > Reopen's item `k` (0 for the latest file).
constexpr Command reopenItem(int k) { return static_cast<Command>(static_cast<int>(Command::Reopen1) + k); }

}  // namespace vexilo::core
