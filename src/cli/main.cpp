// vexilo-convert: reads icon files onto a board and writes it out, as the window's commands do.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/check.h"
#include "cli/convert.h"
#include "codecs/png_codec.h"
#include "codecs/png_encoder.h"

#ifdef __GLIBC__
#include <malloc.h>
// Pictures of megapixels, and their coded forms, come and go for every input converted: they are
// kept in the heap for the next one rather than handed back to the system and faulted in anew.
static void keepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
#else
static void keepFreedMemory() {}
#endif

#ifdef _WIN32
#include <io.h>
static bool stderrIsTerminal() { return _isatty(_fileno(stderr)); }
#else
#include <unistd.h>
static bool stderrIsTerminal() { return isatty(STDERR_FILENO); }
#endif

int main(int argc, char** argv) {
  using namespace vexilo::cli;
  keepFreedMemory();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = parseArguments(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "vexilo-convert: " << *error << "\n\n" << usageText();
    return kExitUsage;
  }
  const Arguments& arguments = std::get<Arguments>(parsed);
  if (arguments.help) {
    std::cout << usageText();
    return kExitOk;
  }
  if (arguments.optimize) vexilo::core::setPngEffort(vexilo::core::PngEffort::Smallest);
  if (arguments.noSrgb) vexilo::core::setPngSrgbChunk(false);
  if (arguments.check) return runCheck(arguments, std::cout, std::cerr);
  if (arguments.batchDir) return runBatch(arguments, std::cerr, stderrIsTerminal());
  return runConversion(arguments, std::cout, std::cerr);
}
