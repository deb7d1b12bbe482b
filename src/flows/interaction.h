// What the commands ask of the person at the screen, and of the help viewer. The window program
// carries these out with real dialogs; tests use scripted fakes that record every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/string_table.h"

namespace vexilo::core {

// A file dialog as the commands describe it. The filter is in the program's own form:
// "Icon Files [*.ico]|*.ico|All Files [*.*]|*.*", description and patterns alternating.
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string defaultExtension;  // without the dot; appended when the name typed has none
  std::string initialName;       // may be a pattern such as "*.ico"
  std::string initialDirectory;  // empty: wherever the dialog likes
};

// What a message box tells, shown by its icon: a failure (Error), a command that will not do
// what was asked (Warning), anything else (Information).
enum class MessageKind { Information, Warning, Error };

// The answers to the question asked before unsaved changes would be lost.
enum class SaveAnswer { Save, Discard, Cancel };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // The question with Save, Discard and Cancel; by default a Yes/No question that never cancels.
  virtual SaveAnswer askSaveChanges(const std::string& text) {
    return askYesNo(text) ? SaveAnswer::Save : SaveAnswer::Discard;
  }
  // The information box with one Close button.
  virtual void showInfo(const std::string& text, MessageKind kind = MessageKind::Information) = 0;
  // A report of many lines (a file's findings): by default the information box.
  virtual void showReport(const std::string& text, MessageKind kind) { showInfo(text, kind); }
  // The question box; true for Yes.
  virtual bool askYesNo(const std::string& text) = 0;
  // An existing file to open, or nothing on cancel.
  virtual std::optional<std::string> askOpenPath(const FileDialogRequest& request) = 0;
  // A file to write, or nothing on cancel. Never asks about overwriting: commands ask that
  // themselves with askOverwrite.
  virtual std::optional<std::string> askSavePath(const FileDialogRequest& request) = 0;
};

// A dialog described by string-table texts in the language in use (0: none).
FileDialogRequest dialogFromStrings(Language language, int titleId, int filterId, int extensionId,
                                 int initialNameId);

// The kind of string-table message `id`.
MessageKind messageKind(int id);
// Message `id` in `language`, its "%s" filled with `argument` (and a second one
// with `second`, when that is not empty), in the box of its kind.
void showMessage(Prompter& prompter, Language language, int id, std::string_view argument = {},
                 std::string_view second = {});

// Message kFileNotOpened about a file that could not be opened or created.
void showFileError(Prompter& prompter, Language language, const std::string& path);
// Question kOverwriteQuestion: may the existing file be replaced?
bool askOverwrite(Prompter& prompter, Language language, const std::string& path);

// The help viewer. Context numbers are those of the manual in use (helpContext).
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual void showContext(const std::string& helpPath, int context) = 0;
  virtual void showIndex(const std::string& helpPath) = 0;
  virtual void showSearch(const std::string& helpPath, const std::string& query) = 0;
};

}  // namespace vexilo::core
