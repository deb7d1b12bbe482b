// Why a file could not be read, as a message naming it.
#pragma once

#include <filesystem>

namespace vexilo::core {

// The string-table message that says why `path` cannot be read: kFileMissing when it does not exist,
// kFileIsFolder when it is a folder, kNotRegularFile when it is no regular file either (a pipe, a device, a socket),
// kFileNotPermitted when reading it is not permitted; 0 when none of these is the reason. Never opens anything
// but a regular file.
int openFailureMessage(const std::filesystem::path& path);

}  // namespace vexilo::core
