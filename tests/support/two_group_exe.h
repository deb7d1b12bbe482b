// An executable holding two icon groups, linked at run time by the mingw-w64 binutils from the
// sample icons: "APPICON" (the four 32-bit pictures of peer_magick_32bit.ico), then group 1
// (the 8-bit 32x32 picture of peer_magick_8bit.ico), or two other groups of sample icons. Named
// groups come first in the directory, numbered ones in ascending order.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/oracle.h"
#include "support/shared_data.h"

namespace vexilo::test {

inline std::optional<std::filesystem::path> twoGroupExe(const std::filesystem::path& dir,
                                                       const std::string& first = "APPICON",
                                                       const std::string& firstIco = "peer_magick_32bit.ico",
                                                       const std::string& second = "1",
                                                       const std::string& secondIco = "peer_magick_8bit.ico") {
  const std::string name = first + "_" + second;
  std::ofstream(dir / (name + ".rc")) << first << " ICON \"" << dataFile(firstIco).string() << "\"\n"
                                      << second << " ICON \"" << dataFile(secondIco).string() << "\"\n";
  const std::string in = shellQuote((dir / (name + ".rc")).string()), obj = shellQuote((dir / (name + ".o")).string()),
                    exe = shellQuote((dir / (name + ".exe")).string());
  if (runCommand("x86_64-w64-mingw32-windres --preprocessor=cat " + in + " -O coff -o " + obj) != 0 ||
      runCommand("x86_64-w64-mingw32-ld -o " + exe + " " + obj + " --subsystem windows -e 0") != 0)
    return std::nullopt;
  return dir / (name + ".exe");
}

}  // namespace vexilo::test

#define VEXILO_REQUIRE_MINGW()                                                                    \
  VEXILO_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/x86_64-w64-mingw32-windres") &&          \
                          std::filesystem::exists("/usr/bin/x86_64-w64-mingw32-ld"),              \
                      "mingw-w64 binutils")
