// Why a file could not be read, as a message naming it.
#pragma once

#include <filesystem>

namespace vexilo::core {

// The string-table message that says why `path` cannot be read: 7107 when it does not exist,
// 7108 when it is a folder, 7502 when it is no regular file either (a pipe, a device, a socket),
// 7109 when reading it is not permitted; 0 when none of these is the reason. Never opens anything
// but a regular file.
int openFailureMessage(const std::filesystem::path& path);

}  // namespace vexilo::core
