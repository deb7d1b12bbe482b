// The person at the screen, played from the command line: every message goes to standard error
// on one line, and the overwrite question is answered Yes only when replacing files was allowed
// (--force). No dialog is ever answered: the outputs name their files.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "flows/interaction.h"

namespace vexilo::cli {

class ConsolePrompter : public core::Prompter {
 public:
  // What happened since the last take().
  struct Record {
    int messages = 0;     // information boxes shown
    int refusals = 0;     // questions answered No
  };

  ConsolePrompter(std::ostream& err, int langOffset, bool allowReplace);

  Record take();

  // A line of the tool's own on standard error.
  void note(const std::string& text);

  void showInfo(const std::string& text, core::MessageKind kind = core::MessageKind::Information) override;
  bool askYesNo(const std::string& text) override;
  std::optional<std::string> askOpenPath(const core::FileDialogRequest& request) override;
  std::optional<std::string> askSavePath(const core::FileDialogRequest& request) override;

 private:
  std::ostream& err_;
  int langOffset_;
  bool allowReplace_;
  Record record_;
};

}  // namespace vexilo::cli
