// Saving with a row of the format table, the one flow every save runs: the row's test, the save
// dialog (the window's; the command line names the file itself), the overwrite question, the
// encoder, then the files written.
#pragma once

#include <functional>
#include <string>

#include "flows/command_context.h"
#include "flows/save_flow.h"
#include "formats/file_formats.h"

namespace vexilo::formats {

// Whether what is at a path may be replaced: the command line's own answer, which asks nobody.
using MayReplace = std::function<bool(const std::string& path)>;

// With `askPath`, request.path is the file chosen in the dialog of the encoder's strings; without
// it, the file request.path names. A file or a folder's files already there are replaced only
// after question 1051 (about the folder for a folder, the first such file for a tree), or when
// `mayReplace`, if given, says so of that path. The board is prepared for the encoder before it
// runs. The path written goes to ctx.written (a tree's is not one file).
core::Outcome saveWithFormat(core::CommandContext& ctx, const FileFormat& format, const Encoder& encoder,
                             EncodeRequest request, bool askPath, const MayReplace& mayReplace = {});

// The request of a context: its language, where it runs and its clock.
EncodeRequest requestOf(const core::CommandContext& ctx);

}  // namespace vexilo::formats
