// Helpers of the file-format tests: text in and out of files, tools on the path, a run of
// Python over a script of the test's own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/icon_set.h"
#include "support/oracle.h"
#include "support/shared_data.h"

namespace vexilo::test {

inline core::Bytes bytesOf(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }
inline void writeText(const std::filesystem::path& path, std::string_view text) { writeFile(path, bytesOf(text)); }
inline std::string readText(const std::filesystem::path& path) {
  const core::ByteBuffer bytes = readFile(path);
  return {bytes.begin(), bytes.end()};
}

// True when the command (its output thrown away) succeeds: a tool there to be used.
inline bool commandWorks(const std::string& command) { return runCommand(command + " >/dev/null 2>&1") == 0; }

// The first slot or pasteboard cursor where two boards differ; empty when they are the same.
inline std::string boardDifference(const core::IconSet& a, const core::IconSet& b) {
  for (std::size_t i = 0; i < core::kSlotCount; ++i)
    if (!(a.slot(static_cast<core::SlotId>(i)) == b.slot(static_cast<core::SlotId>(i)))) return "slot " + std::to_string(i);
  for (core::SlotId pb : core::kPasteboards)
    if (a.cursor(pb) != b.cursor(pb)) return "cursor of pasteboard " + std::to_string(static_cast<int>(pb));
  return {};
}

}  // namespace vexilo::test
