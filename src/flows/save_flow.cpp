/*
 * Holds the steps save commands share: ask for the path, confirm any overwrite, then write or
 * report the failure.
 */
#include "flows/save_flow.h"

#include "core/file_io.h"
#include "flows/interaction.h"

namespace vexilo::core {

std::optional<std::string> chooseSaveTarget(CommandContext& ctx, const FileDialogRequest& dialog) {
  std::optional<std::string> path = ctx.prompter.askSavePath(dialog);
  // An empty path is treated like a cancel.
  if (!path || path->empty()) return std::nullopt;
  if (fileExists(*path) && !askOverwrite(ctx.prompter, ctx.langOffset, *path)) return std::nullopt;
  return path;
}

Outcome refuseEmptyOutput(CommandContext& ctx) {
  showMessage(ctx.prompter, ctx.langOffset, 7102);
  return Outcome::Refused;
}

Outcome writeOutput(CommandContext& ctx, const std::string& path, Bytes bytes) {
  if (replaceFileContents(path, bytes)) {
    // ctx.written is filled only when the context provides one.
    if (ctx.written) *ctx.written = path;
    return Outcome::Written;
  }
  showFileError(ctx.prompter, ctx.langOffset, path);
  return Outcome::Failed;
}

}  // namespace vexilo::core
