// The doctor: what is wrong with an icon file, how badly, and what would mend it. Each rule is
// one row of one table: its name, its severity, the sentence of its finding and of its mending,
// and the test that looks for it in what the readers list of the file (icns elements and their
// table of contents, .ico and .cur directories, .ani frames, executables' icon groups, X11
// cursor images), besides the damage the open dispatch reports.
#pragma once

#include <optional>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/string_table.h"
#include "flows/decoded_family.h"
#include "flows/interaction.h"

namespace vexilo::formats {

// In rising order of gravity.
enum class Severity { Advice, Wasteful, ShowsWrong, Damaged };

struct Finding {
  std::string_view rule;
  Severity severity;
  int message;         // string id of the finding, its %1 the detail
  int mend;            // string id of what mends it
  std::string detail;  // what the rule found, in numbers and codes: "20, 24", "ic04"
  std::vector<core::DecodedMessage> readerMessages;  // the readers' own, shown in the detail's place
};

struct Examined;  // what the readers list of one file
// What a rule found: short texts of its instances (each once), or the readers' messages.
struct Found {
  std::vector<std::string> items;  // in the order found, each once
  std::vector<core::DecodedMessage> readerMessages;
  void add(std::string item);

 private:
  std::set<std::string> known_;  // a directory may hold 65,535 entries: no search through items
};
struct DoctorRule {
  std::string_view name;
  Severity severity;
  int message;
  int mend;
  void (*test)(const Examined& file, Found& found);
};
std::span<const DoctorRule> doctorRules();

// The findings of the file's bytes (`path` names it in the readers' messages and gives its
// extension), one per rule that found anything, in table order.
std::vector<Finding> checkIconBytes(core::Bytes bytes, std::string_view path);
// The same for a file or folder on disk; a file that cannot be read is one damaged finding.
std::vector<Finding> checkIconFile(const std::string& path);

// The worst severity of the findings; nothing when there are none.
std::optional<Severity> worstSeverity(std::span<const Finding> findings);
// The severity's name in JSON output ("damaged", "shows-wrong", "wasteful", "advice"), and in
// words of the language.
std::string_view severityName(Severity severity);
std::string severityText(Severity severity, core::Language language);
// The finding's sentence and its mending in the language.
std::string findingText(const Finding& finding, core::Language language);
std::string mendText(const Finding& finding, core::Language language);
// The window's report of a file's findings, each with its severity and mending, and the kind of
// box it is shown in (an error for damage, a warning for what shows wrong).
std::string doctorReport(const std::string& path, std::span<const Finding> findings, core::Language language);
core::MessageKind doctorReportKind(std::span<const Finding> findings);

}  // namespace vexilo::formats
