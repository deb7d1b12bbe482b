/*
 * Classifies an unreadable path by its filesystem status, and falls back to a trial open to detect
 * a refused read.
 */
#include "flows/open_failure.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vexilo::core {

int openFailureMessage(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return 7107;
  if (status.type() == std::filesystem::file_type::directory) return 7108;
  // Type none, which the error_code form gives on other failures, goes on to the trial open.
  if (status.type() != std::filesystem::file_type::regular && status.type() != std::filesystem::file_type::none)
    return 7502;
  // The system's own answer: opening sets errno where reading is refused.
  errno = 0;
  if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
    std::fclose(file);
    return 0;
  }
  return errno == EACCES || errno == EPERM ? 7109 : 0;
}

}  // namespace vexilo::core
