// An executable holding two icon groups, linked at run time by the mingw-w64 binutils from the
// sample icons: "APPICON" (the four 32-bit pictures of peer_magick_32bit.ico), then group 1
// (the 8-bit 32x32 picture of peer_magick_8bit.ico). Named groups come first in the directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/oracle.h"
#include "support/shared_data.h"

namespace vexilo::test {

inline bool mingwAvailable() {
  return std::filesystem::exists("/usr/bin/x86_64-w64-mingw32-windres") &&
         std::filesystem::exists("/usr/bin/x86_64-w64-mingw32-ld");
}

inline std::optional<std::filesystem::path> twoGroupExe(const std::filesystem::path& dir) {
  std::ofstream(dir / "two.rc") << "APPICON ICON \"" << dataFile("peer_magick_32bit.ico").string() << "\"\n"
                                << "1 ICON \"" << dataFile("peer_magick_8bit.ico").string() << "\"\n";
  const std::string in = shellQuote((dir / "two.rc").string()), obj = shellQuote((dir / "two.o").string()),
                    exe = shellQuote((dir / "two.exe").string());
  if (runCommand("x86_64-w64-mingw32-windres --preprocessor=cat " + in + " -O coff -o " + obj) != 0 ||
      runCommand("x86_64-w64-mingw32-ld -o " + exe + " " + obj + " --subsystem windows -e 0") != 0)
    return std::nullopt;
  return dir / "two.exe";
}

}  // namespace vexilo::test

#define VEXILO_REQUIRE_MINGW() VEXILO_REQUIRE_TOOL(::vexilo::test::mingwAvailable(), "mingw-w64 binutils")
