/*
 * Locates the test data and reads or writes whole files. sharedDir reads the environment on every
 * call, so a test that changes VEXILO_SHARED_DIR sees the new folder at once. readFile and
 * writeFile throw std::runtime_error when the file cannot be opened.
 */
#include "support/shared_data.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vexilo::test {

// VEXILO_SHARED_DIR in the environment overrides the configured folder (a fresh clone is tried
// with VEXILO_SHARED_DIR=/nonexistent).
std::filesystem::path sharedDir() {
  const char* overridden = std::getenv("VEXILO_SHARED_DIR");
  // An unset or empty variable falls back to the folder fixed at build time.
  return std::filesystem::path(overridden != nullptr && *overridden != '\0' ? overridden : VEXILO_SHARED_DIR);
}

std::filesystem::path dataFile(const std::string& name) { return std::filesystem::path(VEXILO_TEST_DATA_DIR) / name; }

bool sharedAvailable() {
  std::error_code ec;
  // Both folders must exist; the error code turns a failed check into false instead of an
  // exception.
  return std::filesystem::is_directory(sharedDir() / "corpus", ec) &&
         std::filesystem::is_directory(sharedDir() / "samples", ec);
}

bool inCi() {
  const char* ci = std::getenv("CI");
  // Only the exact value "true" counts.
  return ci != nullptr && std::string(ci) == "true";
}

core::ByteBuffer readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return core::ByteBuffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, core::Bytes bytes) {
  // Truncation replaces any earlier content of the file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vexilo::test
