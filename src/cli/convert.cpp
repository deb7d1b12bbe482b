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
#include "imageops/monochrome.h"
#include "formats/open_command.h"
#include "formats/save_format.h"
#include "formats/sized_family.h"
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

  // Every input in order; whether all of them were read without a warning or an error (a note,
  // such as what a layered icon's flat drawing leaves out, is no problem of the input).
  bool read() {
    prompter_.take();
    bool groupsFound = true;
    for (const std::string& input : args_.inputs) {
      if (!args_.group || !readGroup(input, groupsFound)) readFile(input);
      if (!drawing_) keepDrawing(input);
    }
    return prompter_.take().problems == 0 && groupsFound;
  }

  // An input read as File > Import reads it; its tinted pictures, which the board does not keep,
  // are put on a board of their own for --appearance tinted.
  void readFile(const std::string& input) {
    const core::DecodedFamily family = formats::readIconFile(input);
    core::DecodedFamily tinted;
    for (const core::DecodedPicture& p : family.pictures)
      if (p.appearance == core::Appearance::Tinted) {
        tinted.pictures.push_back(p);
        tinted.pictures.back().appearance = core::Appearance::Default;
      }
    if (!tinted.pictures.empty()) {
      core::CommandContext onTinted{tinted_, prompter_, args_.language};
      core::applyFamily(onTinted, tinted);
      tintedRead_ = true;
    }
    core::applyFamily(ctx_, family);
  }

  // --appearance: the board turned to the look asked for; false (and a message) when the inputs
  // gave no dark appearance.
  bool chooseAppearance() {
    switch (args_.appearance) {
      case core::Appearance::Dark:
        if (!board_.dark()) {
          prompter_.note(core::loadLocalString(core::msg::kNoDarkInput, args_.language));
          return false;
        }
        board_ = core::IconSet(*board_.dark());
        break;
      case core::Appearance::Tinted:
        if (tintedRead_) board_ = tinted_;
        else imageops::monochromeBoard(board_);
        break;
      case core::Appearance::Default:
      case core::Appearance::Template: break;
    }
    return true;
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
  bool write(const Output& output, std::ostream& out) {
    // With --macos-shape the macOS outputs (every one with --macos-shape-all) are written from
    // the pictures made app icons, a board of their own.
    core::IconSet& board = args_.macosShape && (args_.macosShapeAll || output.format->macOutput) ? shapedBoard() : board_;
    core::CommandContext ctx{board, prompter_, ctx_.language, ctx_.settings, ctx_.progress, ctx_.timeZoneShift, ctx_.written, true};
    if (output.slot) board.select(*output.slot);
    formats::EncodeRequest request = formats::requestOf(ctx);
    request.path = output.path;
    request.drawing = drawing_ ? &*drawing_ : nullptr;
    request.sizes = args_.icoSizes;
    request.everySize = true;
    const std::string inputName = args_.inputs.empty() ? std::string() : fs::path(args_.inputs.front()).stem().string();
    request.iconName = args_.iconName.empty() ? std::string_view(inputName) : std::string_view(args_.iconName);
    request.fill = args_.fill;
    request.background = args_.background;
    std::string note;  // printed once the files are written
    request.note = &note;
    const formats::Encoder& encoder = output.slot ? output.format->slot : output.format->family;
    const bool written = save(output.path, [&] {
      return formats::saveWithFormat(ctx, *output.format, encoder, request, false, [this](const std::string& path) { return mayReplace(path); });
    });
    out << note << std::flush;
    return written;
  }

 private:
  // The first SVG input, so that sizes the board has no slot for are rendered from it too.
  void keepDrawing(const std::string& input) {
    std::error_code ec;
    if (!fs::is_regular_file(input, ec)) return;
    const auto bytes = core::readFileBytes(input, formats::kMaxSvgBytes + 1);
    if (bytes && (formats::hasSvgExtension(input) || formats::looksLikeSvg(*bytes))) drawing_ = formats::SvgDrawing::load(*bytes);
  }

  core::IconSet& shapedBoard() {
    if (!shaped_) shaped_ = formats::appIconShapedBoard(board_, drawing_ ? &*drawing_ : nullptr, args_.shaping);
    return *shaped_;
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
  core::IconSet tinted_;  // the tinted pictures read
  bool tintedRead_ = false;
  std::optional<core::IconSet> shaped_;  // made at the first shaped output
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
  if (!run.chooseAppearance()) return kExitInput;
  bool written = true;
  for (const auto& [id, hotspot] : args.hotspots) written = run.setHotspot(id, hotspot) && written;
  if (args.fillSizes) run.createSizes();
  if (args.mask) run.createMasks();
  if (args.list) out << boardListing(run.board()) << std::flush;
  if (args.dumpDir) written = run.dump(*args.dumpDir);
  for (const Output& output : args.outputs) {
    const bool done = run.write(output, out);
    if (done && report) report->written.push_back(output.path);
    written = done && written;
  }
  if (!inputsRead) return kExitInput;
  return written ? kExitOk : kExitOutput;
}

}  // namespace vexilo::cli
