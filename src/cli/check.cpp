/*
 * Runs the doctor over every input and prints the findings, either as text or as one JSON object
 * per line. With --fix it then rewrites the first input through runConversion, with sizes filled
 * and PNG effort set to smallest. The exit status depends on the worst severity found across all
 * inputs and on whether the mended file was written.
 */
#include "cli/check.h"

#include <algorithm>

#include "cli/convert.h"
#include "codecs/png_codec.h"
#include "core/messages.h"
#include "formats/doctor.h"
#include "formats/json.h"
#include "formats/open_command.h"
#include "formats/sized_family.h"

namespace vexilo::cli {

namespace {

// With no findings the file gets a single line; otherwise a header line, then two lines per
// finding: the severity and text, then the mend.
void printText(std::ostream& out, const std::string& file, const std::vector<formats::Finding>& findings,
               core::Language language) {
  if (findings.empty()) {
    out << file << ": " << core::loadLocalString(core::msg::kDoctorNothingFound, language) << '\n';
    return;
  }
  out << file << ":\n";
  for (const formats::Finding& f : findings)
    out << "  "
        << core::formatMessage(core::loadLocalString(core::msg::kDoctorSeverityLine, language),
                               formats::severityText(f.severity, language), formats::findingText(f, language))
        << "\n    "
        << core::formatMessage(core::loadLocalString(core::msg::kDoctorMendLabel, language), formats::mendText(f, language))
        << '\n';
}

// The severity is written by its name, which takes no language, while the message and the mend are
// in the chosen language.
void printJson(std::ostream& out, const std::string& file, const std::vector<formats::Finding>& findings,
               core::Language language) {
  out << "{\"file\":" << formats::jsonQuoted(file) << ",\"findings\":[";
  for (std::size_t i = 0; i < findings.size(); ++i) {
    const formats::Finding& f = findings[i];
    out << (i ? "," : "") << "{\"rule\":" << formats::jsonQuoted(f.rule)
        << ",\"severity\":" << formats::jsonQuoted(formats::severityName(f.severity))
        << ",\"message\":" << formats::jsonQuoted(formats::findingText(f, language))
        << ",\"mend\":" << formats::jsonQuoted(formats::mendText(f, language)) << '}';
  }
  out << "]}\n";
}

// The kind the mended file is written as: the one its name says, else the input's; a row
// writing a whole family, or none.
const formats::FileFormat* mendedFormat(const std::string& input, const std::string& output) {
  // Three kinds are tried in turn: the output name's extension, the input's sniffed content, then
  // the input's extension. The first one whose row has an option and writes a whole family to a
  // single file is used.
  for (int kind : {formats::extensionKind(output), formats::sniffFileKind(input), formats::extensionKind(input)}) {
    const formats::FileFormat* f = formats::formatOfKind(kind);
    if (f && f->family && !f->option.empty() && f->target == formats::Target::File) return f;
  }
  return nullptr;
}

// The input written again as --fill-sizes and --optimize write it; Windows icons and cursors at
// every size Windows asks for up to the largest picture read.
bool writeMended(const Arguments& args, std::ostream& out, std::ostream& err) {
  // Only the first input is mended, however many were checked.
  const std::string& input = args.inputs.front();
  const formats::FileFormat* format = mendedFormat(input, *args.fixPath);
  if (!format) {
    err << "vexilo-convert: " << *args.fixPath
        << (args.language == core::Language::French ? " : aucun genre de fichier à écrire pour ce nom ou cette entrée\n"
                                                    : ": no kind of file to write for this name or input\n");
    return false;
  }
  Arguments mend;
  mend.inputs = {input};
  mend.outputs = {{format, *args.fixPath, std::nullopt}};
  mend.fillSizes = true;
  mend.optimize = true;
  // The mended file replaces an existing one only with --force, as any output does.
  mend.force = args.force;
  mend.language = args.language;
  // Example: if the largest square picture is 48 pixels, the Windows sizes up to 48 are written.
  // With no square picture, largest stays 0, icoSizes stays empty, and the board's sizes are used.
  if (format->kind == formats::kIco || format->kind == formats::kCursor) {
    int largest = 0;
    for (const core::DecodedPicture& p : formats::readIconFile(input).pictures)
      if (p.bitmap.width() == p.bitmap.height()) largest = std::max(largest, p.bitmap.width());
    for (int size : formats::kWindowsIcoSizes)
      if (size <= largest) mend.icoSizes.push_back(size);
  }
  // This sets the PNG effort globally and does not restore it.
  core::setPngEffort(core::PngEffort::Smallest);
  const int status = runConversion(mend, out, err);
  // kExitInput still counts as written: a problem reading the input does not undo the mended file.
  return status == kExitOk || status == kExitInput;
}

}  // namespace

int runCheck(const Arguments& args, std::ostream& out, std::ostream& err) {
  bool damaged = false, found = false;
  for (const std::string& input : args.inputs) {
    const std::vector<formats::Finding> findings = formats::checkIconFile(input);
    (args.json ? printJson : printText)(out, input, findings, args.language);
    const auto worst = formats::worstSeverity(findings);
    damaged = damaged || worst == formats::Severity::Damaged;
    // worstSeverity is empty only when there are no findings.
    found = found || worst.has_value();
  }
  // The findings are flushed before any message from mending.
  out << std::flush;
  const bool written = !args.fixPath || writeMended(args, out, err);
  // Damage comes first, then a failed mend, then any other finding.
  if (damaged) return kExitInput;
  if (!written) return kExitOutput;
  return found ? kExitFindings : kExitOk;
}

}  // namespace vexilo::cli
