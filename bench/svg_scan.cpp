// How many of the drawings on this machine the SVG reader renders: every path on standard input
// (one a line) loaded and rendered at 64 pixels; the count of each outcome, and the paths of the
// refused ones on standard error with their reason.
//   find /usr/share -name '*.svg*' -type f | build/dev/bench/svg_scan
#include <array>
#include <iostream>
#include <string>

#include "core/file_io.h"
#include "formats/svg_reader.h"

int main() {
  using vexilo::formats::SvgRefusal;
  constexpr std::array<const char*, 8> kNames = {"rendered", "not SVG", "malformed", "too large", "too deep",
                                                 "too many elements", "bad size", "too slow"};
  std::array<int, 8> counts{};
  int withoutReferences = 0, unreadable = 0;
  for (std::string path; std::getline(std::cin, path);) {
    const auto bytes = vexilo::core::readFileBytes(path, vexilo::formats::kMaxSvgBytes + 1);
    if (!bytes) {
      ++unreadable;
      continue;
    }
    vexilo::formats::SvgLoad load = vexilo::formats::SvgDrawing::open(*bytes);
    SvgRefusal outcome = load.refusal;
    if (load.drawing && load.drawing->render(64).empty()) outcome = load.drawing->outOfTime() ? SvgRefusal::TooSlow : SvgRefusal::Malformed;
    ++counts[static_cast<std::size_t>(outcome)];
    withoutReferences += outcome == SvgRefusal::None && !load.dropped.empty();
    if (outcome != SvgRefusal::None) std::cerr << kNames[static_cast<std::size_t>(outcome)] << '\t' << path << '\n';
  }
  int total = unreadable;
  for (int c : counts) total += c;
  std::cout << "drawings: " << total << "\n";
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i]) std::cout << kNames[i] << ": " << counts[i] << " (" << 100.0 * counts[i] / total << " %)\n";
  std::cout << "rendered with outside references left out: " << withoutReferences << "\nunreadable: " << unreadable << "\n";
}
