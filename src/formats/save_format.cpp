/*
 * Runs one save from start to finish. saveWithFormat runs the encoder's check, asks for a path (or
 * takes the given one), applies the format's finalPath, asks about replacing, prepares and runs
 * the encoder, then hands the result to writeEncoded. replacedBy decides what a write would
 * replace, and so what the overwrite question names. The question comes before encoding for a
 * single file and after it for folders and trees. writeEncoded deletes stale files before writing
 * the new ones. requestOf fills a request from the context; its path is set later by
 * saveWithFormat.
 */
#include "formats/save_format.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file_helpers.h"
#include "core/file_io.h"
#include "flows/interaction.h"

namespace vexilo::formats {

namespace fs = std::filesystem;

namespace {

// A refusal without a message stays silent; the outcome is Refused either way.
core::Outcome refuse(core::CommandContext& ctx, const Encoded& encoded) {
  if (encoded.message) core::showMessage(ctx.prompter, ctx.language, encoded.message, encoded.messageArg);
  return core::Outcome::Refused;
}

// What writing would replace: a file there, a folder holding any of the files (or stale ones), a
// tree's first file there; nothing when nothing would be.
std::optional<std::string> replacedBy(Target target, const std::string& path, const Encoded& encoded) {
  std::error_code ec;
  // Wraps pathPresent so it can go straight to any_of over the stale path strings.
  const auto there = [](const auto& p) { return core::pathPresent(p); };
  switch (target) {
    case Target::File:
      if (core::fileExists(path)) return path;
      break;
    case Target::Folder:
      // A folder counts as replaced only when it already exists and holds one of the output or
      // stale paths. The folder itself is named, not the file found.
      if (fs::is_directory(path, ec) &&
          (std::any_of(encoded.files.begin(), encoded.files.end(), [&](const OutputFile& f) { return there(f.path); }) ||
           std::any_of(encoded.stale.begin(), encoded.stale.end(), there)))
        return path;
      break;
    case Target::Tree:
      // The first present file in output order is the one the question names.
      for (const OutputFile& f : encoded.files)
        if (core::pathPresent(f.path)) return f.path;
      break;
  }
  return std::nullopt;
}

// The files written, replacing what is there.
core::Outcome writeEncoded(core::CommandContext& ctx, Target target, const std::string& path, const Encoded& encoded) {
  // A file target's output is its first encoded entry; any further entries are not written.
  if (target == Target::File) return core::writeOutput(ctx, path, encoded.files.at(0).bytes);
  std::error_code ec;
  // A missing folder is created. If that fails, the save stops as Failed before anything is
  // deleted or written.
  if (target == Target::Folder && !fs::is_directory(path, ec) && (!fs::create_directory(path, ec) || ec)) {
    core::showFileError(ctx.prompter, ctx.language, path);
    return core::Outcome::Failed;
  }
  core::Outcome outcome = core::Outcome::Written;
  for (const std::string& old : encoded.stale) {
    // An older picture of a size the board does not hold would stand for the family.
    const auto status = fs::symlink_status(old, ec);
    // symlink_status makes a stale link itself be removed, not its target; removal errors are
    // ignored.
    if (fs::is_regular_file(status) || fs::is_symlink(status)) fs::remove(old, ec);
  }
  // A file that cannot be written marks the save Failed, but the remaining files are still
  // written.
  for (const OutputFile& file : encoded.files) {
    if (target == Target::Tree) fs::create_directories(fs::path(file.path).parent_path(), ec);
    if (!core::replaceFileContents(file.path, file.bytes)) {
      core::showFileError(ctx.prompter, ctx.language, file.path);
      outcome = core::Outcome::Failed;
    }
  }
  // The status bar names a folder, or a tree's first file.
  if (outcome == core::Outcome::Written && ctx.written) *ctx.written = target == Target::Folder ? path : encoded.files.at(0).path;
  return outcome;
}

}  // namespace

EncodeRequest requestOf(const core::CommandContext& ctx) {
  EncodeRequest request;
  // The request works on the board's selected slot; its path is left for saveWithFormat to fill.
  request.slot = ctx.board.selected();
  request.language = ctx.language;
  request.commandLine = ctx.commandLine;
  request.timeZoneShift = ctx.timeZoneShift;
  return request;
}

core::Outcome saveWithFormat(core::CommandContext& ctx, const FileFormat& format, const Encoder& encoder,
                             EncodeRequest request, bool askPath, const MayReplace& mayReplace) {
  // The check runs before the dialog, so a board the encoder refuses never asks for a path.
  if (encoder.check) {
    const Encoded checked = encoder.check(ctx.board, request);
    if (checked.result == Encoded::Refused) return refuse(ctx, checked);
  }
  if (askPath) {
    core::FileDialogRequest dialog;
    // The encoder's dialog strings are used only when its first one is set.
    if (encoder.dialog[0])
      dialog = core::dialogFromStrings(ctx.language, encoder.dialog[0], encoder.dialog[1], encoder.dialog[2],
                                       encoder.dialog[3]);
    if (!format.initialName.empty()) dialog.initialName = std::string(format.initialName);
    const std::optional<std::string> chosen = ctx.prompter.askSavePath(dialog);
    if (!chosen || chosen->empty()) return core::Outcome::Cancelled;
    request.path = *chosen;
  }
  // finalPath adjusts a chosen path and a given path alike, before the replacement question and
  // the write use it.
  if (format.finalPath) request.path = format.finalPath(request.path);
  const auto replaces = [&](const Encoded& encoded) {
    const auto replaced = replacedBy(format.target, request.path, encoded);
    // A given mayReplace answers without asking anyone. Cancellation happens only when something
    // would be replaced and the answer is no.
    return replaced && !(mayReplace ? mayReplace(*replaced) : core::askOverwrite(ctx.prompter, ctx.language, *replaced));
  };
  // A file is asked about before it is made, a folder's files once they are known.
  if (format.target == Target::File && replaces({})) return core::Outcome::Cancelled;
  // Preparing comes after a file's overwrite question, so a cancelled file save leaves the board
  // unprepared.
  if (encoder.encode.prepare) encoder.encode.prepare(ctx.board, request);
  const Encoded encoded = encoder.encode.run(ctx.board, request);
  if (encoded.result == Encoded::Refused) return refuse(ctx, encoded);
  if (encoded.result == Encoded::Failed) {
    // The encoder's own failing path is named when it gives one.
    core::showFileError(ctx.prompter, ctx.language, encoded.failedPath.empty() ? request.path : encoded.failedPath);
    return core::Outcome::Failed;
  }
  // Folders and trees are asked about only now, since which files exist is known only after
  // encoding; cancelling discards the encoded files.
  if (format.target != Target::File && replaces(encoded)) return core::Outcome::Cancelled;
  const core::Outcome outcome = writeEncoded(ctx, format.target, request.path, encoded);
  if (outcome == core::Outcome::Written && request.note) *request.note = encoded.note;
  return outcome;
}

}  // namespace vexilo::formats
