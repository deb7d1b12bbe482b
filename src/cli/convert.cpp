#include "cli/convert.h"

#include <ctime>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "cli/console_prompter.h"
#include "cli/png_dump.h"
#include "flows/command_context.h"
#include "core/file_helpers.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "core/string_table.h"
#include "codecs/png_codec.h"
#include "flows/save_flow.h"
#include "imageops/all_sizes.h"
#include "imageops/masks.h"
#include "formats/open_command.h"
#include "formats/save_format.h"
#include "formats/svg_reader.h"
#include "win/icon_groups.h"

namespace vexilo::cli {

namespace {

namespace fs = std::filesystem;

// A button caption without its accelerator mark ("&&" is a real "&").
std::string caption(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') out += text[i];
    else if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
  }
  return out;
}

class Run {
 public:
  Run(const Arguments& args, std::ostream& err)
      : args_(args),
        prompter_(err),
        ctx_{board_, prompter_, args.language, nullptr, nullptr,
             core::timeZoneShift(static_cast<std::int64_t>(std::time(nullptr))), nullptr, true} {}

  // Every input in order; whether all of them were read without a message.
  bool read() {
    prompter_.take();
    bool groupsFound = true;
    for (const std::string& input : args_.inputs) {
      if (!args_.group || !readGroup(input, groupsFound)) formats::openIconFile(ctx_, input);
      if (!drawing_) keepDrawing(input);
    }
    return prompter_.take().messages == 0 && groupsFound;
  }

  // --group: of an executable, the group asked for; whether the input was one.
  bool readGroup(const std::string& input, bool& found) {
    const auto bytes = core::readFileBytes(input);
    const std::vector<win::IconGroup> groups = bytes ? win::listIconGroups(*bytes) : std::vector<win::IconGroup>{};
    if (groups.empty()) return false;
    if (const auto k = win::findIconGroup(groups, *args_.group)) {
      core::applyFamily(ctx_, win::decodeIconGroup(*bytes, groups[*k]));
    } else {
      prompter_.note(input + ": " + (args_.language == core::Language::French ? "pas de groupe d'icônes " : "no icon group ") + *args_.group);
      found = false;
    }
    return true;
  }

  // --hotspot: whether the slot held a picture to take it.
  bool setHotspot(core::SlotId id, core::Hotspot hotspot) {
    if (board_.setHotspot(id, hotspot)) return true;
    prompter_.note(std::string(core::slotName(id)) +
                   (args_.language == core::Language::French ? " : pas d'image pour --hotspot" : ": no picture for --hotspot"));
    return false;
  }
  void createSizes() { imageops::createAllSizes(board_, std::nullopt); }
  void createMasks() { imageops::createAllMasks(board_); }

  const core::IconSet& board() const { return board_; }

  // DIR/<slot>.png for every slot holding a picture, and DIR/board.txt; whether all were written.
  bool dump(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      core::showFileError(prompter_, args_.language, dir);
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < core::kSlotCount; ++i) {
      const auto id = static_cast<core::SlotId>(i);
      if (!holdsPicture(board_, id)) continue;
      const std::string path = (fs::path(dir) / (std::string(core::slotName(id)) + ".png")).string();
      auto png = core::encodePng(*board_.slot(id).picture);
      ok = (png ? save(path, [&] { return writeFile(path, *png); }) : save(path, nullptr)) && ok;
    }
    const std::string listing = boardListing(board_);
    const std::string path = (fs::path(dir) / "board.txt").string();
    const core::ByteBuffer text(listing.begin(), listing.end());
    return save(path, [&] { return writeFile(path, text); }) && ok;
  }

  // One output of the command line, written by its row's encoder; whether it was written.
  bool write(const Output& output) {
    if (output.slot) board_.select(*output.slot);
    formats::EncodeRequest request = formats::requestOf(ctx_);
    request.path = output.path;
    request.drawing = drawing_ ? &*drawing_ : nullptr;
    request.sizes = args_.icoSizes;
    request.everySize = true;
    request.iconName = args_.iconName;
    request.fill = args_.fill;
    const formats::Encoder& encoder = output.slot ? output.format->slot : output.format->family;
    return save(output.path, [&] {
      return formats::saveWithFormat(ctx_, *output.format, encoder, request, false, [this](const std::string& path) { return mayReplace(path); });
    });
  }

 private:
  // The first SVG input, so that sizes the board has no slot for are rendered from it too.
  void keepDrawing(const std::string& input) {
    std::error_code ec;
    if (!fs::is_regular_file(input, ec)) return;
    const auto bytes = core::readFileBytes(input, formats::kMaxSvgBytes + 1);
    if (bytes && (formats::hasSvgExtension(input) || formats::looksLikeSvg(*bytes))) drawing_ = formats::SvgDrawing::load(*bytes);
  }

  // A file or folder already there is replaced only with --force; else the overwrite question is
  // written with its answer No.
  bool mayReplace(const std::string& path) {
    if (args_.force) return true;
    refused_ = true;
    const std::string question = core::formatMessage(core::loadLocalString(core::msg::kOverwriteQuestion, args_.language), path);
    prompter_.note(oneLine(question) + " " + caption(core::loadLocalString(core::msg::kNoButton, args_.language)));
    return false;
  }

  // A file of the dump, replaced only with --force as every output is.
  core::Outcome writeFile(const std::string& path, core::Bytes bytes) {
    if (core::fileExists(path) && !mayReplace(path)) return core::Outcome::Cancelled;
    return core::writeOutput(ctx_, path, bytes);
  }

  // Writes `path`; whether it was written.
  template <class Write>
  bool save(const std::string& path, const Write& write) {
    prompter_.take();
    refused_ = false;
    core::Outcome outcome = core::Outcome::Refused;
    if constexpr (!std::is_null_pointer_v<Write>) outcome = write();
    const ConsolePrompter::Record record = prompter_.take();
    if (outcome == core::Outcome::Written) return true;
    // A command that stops without a word (a slot without a picture or of the wrong kind).
    if (!refused_ && record.messages == 0)
      prompter_.note(args_.language == core::Language::French ? path + " : rien n'a été écrit." : path + ": nothing was written.");
    return false;
  }

  const Arguments& args_;
  core::IconSet board_;
  ConsolePrompter prompter_;
  bool refused_ = false;  // a file or folder there was not replaced
  core::CommandContext ctx_;
  std::optional<formats::SvgDrawing> drawing_;
};

}  // namespace

int runConversion(const Arguments& args, std::ostream& out, std::ostream& err, ConversionReport* report) {
  Run run(args, err);
  if (args.listGroups)
    for (const std::string& input : args.inputs)
      if (const auto bytes = core::readFileBytes(input))
        for (const win::IconGroup& group : win::listIconGroups(*bytes))
          out << win::groupLabel(group) << '\t' << win::groupSizes(group) << '\n';
  const bool inputsRead = run.read();
  if (report)
    for (std::size_t i = 0; i < core::kSlotCount; ++i)
      report->slotsFilled += holdsPicture(run.board(), static_cast<core::SlotId>(i));
  bool written = true;
  for (const auto& [id, hotspot] : args.hotspots) written = run.setHotspot(id, hotspot) && written;
  if (args.fillSizes) run.createSizes();
  if (args.mask) run.createMasks();
  if (args.list) out << boardListing(run.board()) << std::flush;
  if (args.dumpDir) written = run.dump(*args.dumpDir);
  for (const Output& output : args.outputs) {
    const bool done = run.write(output);
    if (done && report) report->written.push_back(output.path);
    written = done && written;
  }
  if (!inputsRead) return kExitInput;
  return written ? kExitOk : kExitOutput;
}

}  // namespace vexilo::cli
