// Feeds arbitrary bytes to the doctor under one of the names it may be given, picked by the
// input's length as the open target does. Besides staying within
// its buffers, every finding must be one of its rules, in table order, each rule once, and a
// damaged finding must carry the reader's message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "formats/doctor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexilo;
  static constexpr const char* kNames[] = {"f.ico", "f.cur", "f.icns", "f.ani", "f.exe", "f"};
  const auto rules = formats::doctorRules();
  std::size_t next = 0;
  for (const formats::Finding& f : formats::checkIconBytes(core::Bytes(data, size), kNames[size % std::size(kNames)])) {
    while (next < rules.size() && rules[next].name != f.rule) ++next;
    if (next == rules.size() || rules[next].severity != f.severity) std::abort();
    if (f.severity == formats::Severity::Damaged && f.readerMessages.empty()) std::abort();
    ++next;
  }
  return 0;
}
