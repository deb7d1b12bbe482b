// vexilo-convert run as a user runs it, for the command-line tests (VEXILO_CONVERT is its path).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/oracle.h"
#include "support/temp_dir.h"

namespace vexilo::test {

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int status;
  std::string out, err;
  bool says(const std::string& part) const { return (out + err).find(part) != std::string::npos; }
};

inline Outcome convert(const std::vector<std::string>& args) {
  TempDir logs;
  std::string command = "timeout 120 " + shellQuote(VEXILO_CONVERT);  // a hang fails, never waits
  for (const std::string& a : args) command += " " + shellQuote(a);
  const int status = runCommand(command + " >" + shellQuote((logs / "out").string()) + " 2>" +
                                shellQuote((logs / "err").string()));
  return {status, slurp(logs / "out"), slurp(logs / "err")};
}

}  // namespace vexilo::test
