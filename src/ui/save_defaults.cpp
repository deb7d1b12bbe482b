/*
 * Fills in save-dialog defaults before the wrapped prompter shows the dialog. When the request
 * names no folder, it gets the last folder from settings; it also gets a name made from the
 * imported file's stem and the request's extension. After a save dialog, a non-empty chosen path
 * is written back to settings.
 */
#include "ui/save_defaults.h"

#include <filesystem>

namespace vexilo::ui {

std::string importedStem(const std::string& imported) {
  // The stem of what is left without the final separator.
  const std::filesystem::path source = std::filesystem::path(imported).lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename, so "logo.iconset/" takes its
  // parent "logo.iconset", whose stem is "logo".
  return (source.has_filename() ? source : source.parent_path()).stem().string();
}

core::FileDialogRequest withSaveDefaults(core::FileDialogRequest request, const std::string& lastDir,
                                         const std::string& imported) {
  if (request.initialDirectory.empty()) request.initialDirectory = lastDir;
  const bool pattern = request.initialName.find_first_of("*?") != std::string::npos;
  if ((request.initialName.empty() || pattern) && !imported.empty() && !request.defaultExtension.empty()) {
    const std::string stem = importedStem(imported);
    if (!stem.empty()) request.initialName = stem + "." + request.defaultExtension;
  }
  return request;
}

std::optional<std::string> SaveDefaultsPrompter::askSavePath(const core::FileDialogRequest& request) {
  auto chosen = inner_.askSavePath(withSaveDefaults(request, settings_.readLastDir(std::string()), imported_));
  if (chosen && !chosen->empty()) settings_.writeLastDir(*chosen);
  return chosen;
}

}  // namespace vexilo::ui
