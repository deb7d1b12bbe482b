/*
 * The command-line prompter sends each message to the error stream on one line and counts it in a
 * record that take() returns and resets. Every question and file dialog gets No or no path.
 */
#include "cli/console_prompter.h"

#include <utility>

namespace vexilo::cli {

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

ConsolePrompter::ConsolePrompter(std::ostream& err) : err_(err) {}

// Returns the counts and resets them, so each call measures only what happened since the previous
// one.
ConsolePrompter::Record ConsolePrompter::take() { return std::exchange(record_, Record{}); }

void ConsolePrompter::note(const std::string& text) { err_ << "vexilo-convert: " << text << '\n'; }

void ConsolePrompter::showInfo(const std::string& text, core::MessageKind kind) {
  ++record_.messages;
  // Every kind other than Information counts as a problem.
  if (kind != core::MessageKind::Information) ++record_.problems;
  note(oneLine(text));
}

// Never asked: the tool answers for itself before anything would be replaced.
bool ConsolePrompter::askYesNo(const std::string&) { return false; }

std::optional<std::string> ConsolePrompter::askOpenPath(const core::FileDialogRequest&) {
  return std::nullopt;
}

std::optional<std::string> ConsolePrompter::askSavePath(const core::FileDialogRequest&) {
  return std::nullopt;
}

}  // namespace vexilo::cli
