// The kinds of file the program reads and writes, one row each, those read in the order they are
// recognised: by their first bytes, then by their text, then by their extension. The open
// dispatch, the Save menu, vexilo-convert's outputs and batch names read this table; the desktop
// entry's MIME list, the manual's page of file kinds, the usage text and the manual page are
// checked against it. Raw icon elements (.icl8, .it32, ...) are rows of the element table instead.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "flows/commands.h"
#include "core/string_table.h"
#include "flows/decoded_family.h"
#include "core/icon_set.h"

namespace vexilo::formats {

using FileHead = std::span<const std::uint8_t, 128>;
class SvgDrawing;

// What an encoder is given besides the board.
struct EncodeRequest {
  std::string path;                  // the file or folder chosen
  core::SlotId slot{};               // the slot a slot encoder writes
  SvgDrawing* drawing = nullptr;     // sizes the board lacks are rendered from it
  std::span<const int> sizes;        // a family icon or cursor file of these sizes; empty: the board's
  bool everySize = false;            // with sizes: refused unless every one can be made
  std::string_view iconName;         // the file name of icon theme pictures
  std::optional<core::Bgra> fill;    // under a layered icon's layers; none: transparent
  core::Bgra background = core::kWhite;  // under the web icons that are opaque
  std::string* note = nullptr;       // receives what the encoder notes, once its files are written
  core::Language language = core::Language::English;
  bool commandLine = false;
  std::int32_t timeZoneShift = 0;    // for Macintosh dates
};

struct OutputFile {
  std::string path;
  core::ByteBuffer bytes;
};

// What an encoder made: the files to write (a folder's or a tree's under the path asked), the
// files of the folder to remove, and a note for the command line to print once they are written
// (the web icons' <link> lines); or a refusal with its message (none: a silent one), or a
// failure naming the file that could not be made.
struct Encoded {
  enum Result { Files, Refused, Failed } result = Files;
  std::vector<OutputFile> files;
  std::vector<std::string> stale;
  int message = 0;
  std::string messageArg;
  std::string failedPath;
  std::string note;
  static Encoded refused(int message = 0, std::string arg = {}) { return {Refused, {}, {}, message, std::move(arg), {}, {}}; }
  static Encoded failed(std::string path) { return {Failed, {}, {}, 0, {}, std::move(path), {}}; }
  static Encoded file(std::string path, core::ByteBuffer bytes) { return {Files, {{std::move(path), std::move(bytes)}}, {}, 0, {}, {}, {}}; }
};

// An encoder: `run` makes the bytes and leaves the board alone; `prepare` (nullptr: none) is what
// saving with it does to the board first, run by the save flow alone: the pictures a Macintosh
// or Windows icon file is written from are widened to 32 bits (an empty one written white), the
// custom icon's ICN# mask drawn into im32, as the window shows them after the save. `run` gives
// the same bytes whether or not the board was prepared.
struct Encode {
  using Run = Encoded (*)(const core::IconSet& board, const EncodeRequest& request);
  using Prepare = void (*)(core::IconSet& board, const EncodeRequest& request);
  constexpr Encode(Run encoder = nullptr, Prepare preparation = nullptr) : run(encoder), prepare(preparation) {}
  Run run;
  Prepare prepare;
};

// Where an encoder's item sits in the window's menus: File > Save > Macintosh Icon; File > Save, the
// family's files then its cursors; the pop-up's Save Image As, pictures, Macintosh files, Windows
// files. Groups of one menu are separated, in this order; in each, the rows in table order.
enum class SaveMenu { None, MacIcon, Family, Cursor, SlotPicture, SlotMac, SlotWindows };

// One way of writing a kind: a test before the save dialog (nullptr: none), the encoder run once
// the file is chosen, the dialog's strings (title, filter, extension, pattern; 0: a plain dialog),
// the menu item that runs it (none: the command line's only) and where that item sits.
struct Encoder {
  Encoded (*check)(const core::IconSet& board, const EncodeRequest& request);
  Encode encode;
  std::array<int, 4> dialog;
  std::optional<core::Command> command;
  SaveMenu menu = SaveMenu::None;
  explicit operator bool() const { return encode.run != nullptr; }
};

// The groups of the import dialog's filter, in its order after "All Supported Files".
enum class ImportGroup { None, Icons, Resources, Pictures, Executables, Drawings, Cursors };

// What a written kind makes at its path: one file, a folder of files, or a tree of folders.
enum class Target { File, Folder, Tree };

struct FileFormat {
  int kind;               // the formats::Kind it is known by
  std::string_view name;  // in English, for tests and tools
  std::array<std::string_view, 2> extensions;  // lower case with the dot; empty ones unused
  std::array<std::string_view, 2> mimeTypes;   // those the desktop entry offers to open
  std::string_view manualAnchor;               // its row of the manual's page of file kinds
  // Known by its first 128 bytes (zero past the end) and its length; or by its whole text.
  bool (*byHead)(FileHead head, std::uint64_t length);
  bool (*byText)(core::Bytes bytes);
  // Whether a file named for this kind, whose content said nothing, is one (nullptr: it is):
  // never for kinds that would have been known by their content, for .ico files only with a
  // header of the kind, for drawings only with exactly their extension.
  bool (*byName)(core::Bytes bytes, std::string_view path);
  // Tried last, by its text, when neither content nor name made the file another kind.
  bool lastResort;
  core::DecodedFamily (*decode)(core::Bytes bytes, std::string_view path);
  int unopenedMessage;  // when the file cannot be opened: kUnsupportedFile (pictures) or kFileNotOpened (icon files)
  // Writing: the board's family, one slot (after --slot on the command line).
  Encoder family;
  Encoder slot;
  Target target = Target::File;
  std::string_view option;       // vexilo-convert's, "--icns"; empty: none
  std::string_view batchSuffix;  // after the input's name in batch mode ("-SLOT" before it for one slot)
  std::string_view initialName;  // the save dialog's proposed name; empty: the pattern's
  // The path written for the one chosen (".bin" in place of ".icns"); nullptr: it.
  std::string (*finalPath)(std::string chosen);
  // Its patterns in the import dialog's filter ("*.exe;*.dll"), and their group there.
  std::string_view importPatterns = {};
  ImportGroup importGroup = ImportGroup::None;
  // Written for macOS, from the pictures made app icons when asked (--macos-shape).
  bool macOutput = false;
  // Previewed by vexilo-thumbnailer: a kind read whose pictures the desktop cannot show itself.
  // Its MIME types are the thumbnailer entry's.
  bool thumbnail = false;
  bool readable() const { return decode != nullptr; }
};

std::span<const FileFormat> fileFormats();
// The import dialog's filter: every pattern of the table, then each group's, then every file.
std::string importFilter(core::Language language);
// The row read for a kind, or none.
const FileFormat* formatOfKind(int kind);
// The row of a vexilo-convert option, or none.
const FileFormat* formatOfOption(std::string_view option);

}  // namespace vexilo::formats
