// The person at the screen, played from the command line: every message goes to standard error
// on one line. No question or dialog is ever answered: the outputs name their files, and the tool
// decides itself whether one already there is replaced.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "flows/interaction.h"

namespace vexilo::cli {

// A message box text on one line: its line feeds become spaces.
std::string oneLine(std::string text);

class ConsolePrompter : public core::Prompter {
 public:
  // What happened since the last take().
  struct Record {
    int messages = 0;  // information boxes shown
    int problems = 0;  // of them, warnings and errors (not notes of information)
  };

  explicit ConsolePrompter(std::ostream& err);

  Record take();

  // A line of the tool's own on standard error.
  void note(const std::string& text);

  void showInfo(const std::string& text, core::MessageKind kind = core::MessageKind::Information) override;
  bool askYesNo(const std::string& text) override;
  std::optional<std::string> askOpenPath(const core::FileDialogRequest& request) override;
  std::optional<std::string> askSavePath(const core::FileDialogRequest& request) override;

 private:
  std::ostream& err_;
  Record record_;
};

}  // namespace vexilo::cli
