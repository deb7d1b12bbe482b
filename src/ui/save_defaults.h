// Save dialogs that start where the person last chose a file and propose the name of the file
// last imported, with the extension of what is saved.
#pragma once

#include <string>

#include "flows/interaction.h"
#include "flows/settings.h"

namespace vexilo::ui {

// The name of an imported file without its folder and extension ("logo.iconset/" names its
// folder: "logo"); empty for none.
std::string importedStem(const std::string& imported);

// The request with its folder (when it names none) the last folder used, and its name (when it
// proposes none, or only a pattern such as "*.bin") the stem of `imported` with the request's
// extension.
core::FileDialogRequest withSaveDefaults(core::FileDialogRequest request, const std::string& lastDir,
                                         const std::string& imported);

// Passes everything to `inner`; save dialogs get withSaveDefaults, and the folder of the name
// chosen is kept as the last folder used.
class SaveDefaultsPrompter : public core::Prompter {
 public:
  SaveDefaultsPrompter(core::Prompter& inner, core::Settings& settings, const std::string& imported)
      : inner_(inner), settings_(settings), imported_(imported) {}
  core::SaveAnswer askSaveChanges(const std::string& text) override { return inner_.askSaveChanges(text); }
  void showInfo(const std::string& text, core::MessageKind kind) override { inner_.showInfo(text, kind); }
  bool askYesNo(const std::string& text) override { return inner_.askYesNo(text); }
  std::optional<std::string> askOpenPath(const core::FileDialogRequest& request) override {
    return inner_.askOpenPath(request);
  }
  std::optional<std::string> askSavePath(const core::FileDialogRequest& request) override;

 private:
  core::Prompter& inner_;
  core::Settings& settings_;
  const std::string& imported_;
};

}  // namespace vexilo::ui
