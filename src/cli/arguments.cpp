/*
 * Turns the command-line words into an Arguments value, or into the text of the first thing wrong
 * with them. A first pass only looks for --batch, because in batch mode the outputs take no file
 * name. The main pass then sorts each word: it is an input, the "--" that ends options, an option
 * found in kOptions and applied through its function, --slot or --hotspot (handled in place and
 * sharing the current slot and the pending --slot state), or an output format looked up by its
 * option name. Once every word is read, rules that join several options are checked in a fixed
 * order, and the first one broken is the error returned.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace vexilo::cli {

namespace {

// Every slot's name in SlotId order, from 0 up to kSlotCount - 1, joined by single spaces, for the
// --slot error message.
std::string slotNames() {
  std::string names;
  for (std::size_t i = 0; i < core::kSlotCount; ++i) {
    if (i) names += ' ';
    names += core::slotName(static_cast<core::SlotId>(i));
  }
  return names;
}

// "16,24,32": each size 1 to 256 pixels, sorted, each once; nothing when the text is not such a list.
std::optional<std::vector<int>> parseSizes(std::string_view text) {
  // Each item between commas must parse whole: an empty item, as in "16,,32" or a trailing comma,
  // fails because from_chars reads no digit from it.
  std::vector<int> sizes;
  while (true) {
    // With no comma left, substr(0, npos) takes the rest of the text, and the loop ends after that
    // item.
    const auto comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    int side = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), side);
    // The end check rejects trailing text such as "16px". A value too big for int makes from_chars
    // report an error, and "-5" parses but fails the range check.
    if (ec != std::errc() || end != item.data() + item.size() || side < 1 || side > 256) return std::nullopt;
    sizes.push_back(side);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Sorting and then erasing adjacent duplicates turns "48,16,48" into 16,48.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// "X,Y": a point inside a picture of `size`; nothing when the text is not such a point.
std::optional<core::Hotspot> parsePoint(std::string_view text, core::SlotSize size) {
  // Only the first comma splits the text, so "3,4,5" gives a y item "4,5"; from_chars stops at its
  // comma and the end check rejects it.
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  core::Hotspot point;
  // Each pair holds one half of the text and a pointer to the coordinate it fills, so one loop
  // parses both x and y into point.
  for (auto [item, v] : {std::pair{text.substr(0, comma), &point.x}, std::pair{text.substr(comma + 1), &point.y}}) {
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), *v);
    if (ec != std::errc() || end != item.data() + item.size()) return std::nullopt;
  }
  // Both coordinates must lie in [0, side): for a 32x32 size "31,0" is accepted and "32,0" is not.
  if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height) return std::nullopt;
  return point;
}

// "#RGB", "#RRGGBB" or "#RRGGBBAA" (any case); nothing for other text.
std::optional<core::Bgra> parseColour(std::string_view text) {
  // The lengths count the '#', so only 3, 6 or 8 hex digits pass; a four-digit "#RGBA" gives
  // nothing.
  if (!text.starts_with('#') || (text.size() != 4 && text.size() != 7 && text.size() != 9)) return std::nullopt;
  text.remove_prefix(1);
  const std::size_t width = text.size() == 3 ? 1 : 2;
  std::array<std::uint8_t, 4> channels = {0, 0, 0, 255};
  // The loop runs text.size() / width times: three channels for #RGB and #RRGGBB, four for
  // #RRGGBBAA. Without an alpha digit pair, alpha stays at its preset 255.
  for (std::size_t i = 0; i * width < text.size(); ++i) {
    unsigned value = 0;
    const char* first = text.data() + i * width;
    // Base 16 from_chars takes both upper and lower case digits; the end check makes each channel
    // use exactly its own digits.
    const auto [end, ec] = std::from_chars(first, first + width, value, 16);
    if (ec != std::errc() || end != first + width) return std::nullopt;
    // A single digit times 17 repeats the digit: "#f80" gives 15*17 = 255, 8*17 = 136 and 0, the
    // same as "#ff8800".
    channels[i] = static_cast<std::uint8_t>(width == 1 ? value * 17 : value);
  }
  // Channels are read in R, G, B, A order and handed to Bgra with red and blue swapped.
  return core::Bgra{channels[2], channels[1], channels[0], channels[3]};
}

// A name that makes one file in the folder it is put in.
bool plainFileName(std::string_view name) {
  // Rejects empty, "." and "..", and any slash or backslash, so the name cannot step out of the
  // folder or name the folder itself.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

// An option other than an output: its names, whether it takes a value, and what it does with
// the value (or, for a flag, nothing); the text of what is wrong, or nothing.
struct OptionSpec {
  // The long name, matched against the word before any "=".
  std::string_view name;
  // The short name, left empty when there is none; optionSpec skips empty aliases.
  std::string_view alias;
  // When false, an inline "=value" is an error and apply gets no value, so a flag never takes the
  // next word.
  bool takesValue;
  // Gets the name as typed, so messages can say "-j" or "--jobs", and returns the error text, or
  // nothing on success.
  std::optional<std::string> (*apply)(Arguments& parsed, std::string_view name, const std::optional<std::string>& value);
};

// One instance per bool member of Arguments, so every flag in kOptions shares this body; the value
// is ignored.
template <bool Arguments::*flag>
std::optional<std::string> setFlag(Arguments& parsed, std::string_view, const std::optional<std::string>&) {
  parsed.*flag = true;
  return std::nullopt;
}

// A value that may not be empty, kept as it is.
template <auto member, const char* error>
std::optional<std::string> setText(Arguments& parsed, std::string_view, const std::optional<std::string>& value) {
  // A missing value, meaning the option was the last word, and an empty "--dump=" both give the
  // error text chosen by the template argument.
  if (!value || value->empty()) return std::string(error);
  parsed.*member = *value;
  return std::nullopt;
}

// The messages are named arrays with linkage because a string literal cannot be a template
// argument to setText.
constexpr char kGroupError[] = "--group needs a name or number";
constexpr char kDumpError[] = "--dump needs a folder";
constexpr char kBatchError[] = "--batch needs a folder";
constexpr char kReportError[] = "--report needs a file name";
constexpr char kFixError[] = "--fix needs a file name";

// optionSpec searches this table in order and returns the first match. --slot, --hotspot and the
// output formats are not in it; parseArguments handles them itself.
constexpr OptionSpec kOptions[] = {
    {"--help", "-h", false, setFlag<&Arguments::help>},
    {"--force", {}, false, setFlag<&Arguments::force>},
    {"--optimize", {}, false, setFlag<&Arguments::optimize>},
    {"--no-srgb", {}, false, setFlag<&Arguments::noSrgb>},
    {"--fill-sizes", {}, false, setFlag<&Arguments::fillSizes>},
    {"--mask", {}, false, setFlag<&Arguments::mask>},
    {"--list", {}, false, setFlag<&Arguments::list>},
    {"--check", {}, false, setFlag<&Arguments::check>},
    {"--json", {}, false, setFlag<&Arguments::json>},
    {"--fix", {}, true, setText<&Arguments::fixPath, kFixError>},
    {"--list-groups", {}, false, setFlag<&Arguments::listGroups>},
    {"--group", {}, true, setText<&Arguments::group, kGroupError>},
    {"--lang", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& lang) -> std::optional<std::string> {
       // lang is an optional, and comparing an empty optional with "en" is false, so a missing
       // value reaches the error branch.
       if (lang == "en") parsed.language = core::Language::English;
       else if (lang == "fr") parsed.language = core::Language::French;
       else return "--lang takes en or fr";
       return std::nullopt;
     }},
    {"--dump", {}, true, setText<&Arguments::dumpDir, kDumpError>},
    {"--ico-sizes", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& text) -> std::optional<std::string> {
       // A missing value skips parseSizes and gives the same error as a bad list.
       const auto sizes = text ? parseSizes(*text) : std::nullopt;
       if (!sizes) return "--ico-sizes takes a list of sizes from 1 to 256, such as 16,24,32,48,256";
       parsed.icoSizes = *sizes;
       return std::nullopt;
     }},
    {"--name", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& text) -> std::optional<std::string> {
       // plainFileName also rejects an empty name, so "--name=" fails here.
       if (!text || !plainFileName(*text)) return "--name takes a file name without a folder";
       parsed.iconName = *text;
       return std::nullopt;
     }},
    {"--fill", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& text) -> std::optional<std::string> {
       // fill is assigned even when parsing fails; the error then ends parsing, so that empty
       // value is never used.
       parsed.fill = text ? parseColour(*text) : std::nullopt;
       if (!parsed.fill) return "--fill takes a colour #RRGGBB, #RGB or #RRGGBBAA";
       return std::nullopt;
     }},
    {"--background", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& text) -> std::optional<std::string> {
       const auto colour = text ? parseColour(*text) : std::nullopt;
       if (!colour) return "--background takes a colour #RRGGBB, #RGB or #RRGGBBAA";
       parsed.background = *colour;
       return std::nullopt;
     }},
    {"--batch", {}, true, setText<&Arguments::batchDir, kBatchError>},
    {"--jobs", "-j", true,
     [](Arguments& parsed, std::string_view name, const std::optional<std::string>& text) -> std::optional<std::string> {
       // Only digit strings shorter than 5 characters reach atoi, so it cannot overflow; anything
       // else, including "-3" and "12345", gives 0. An empty string passes the digit test and atoi
       // reads it as 0 too.
       const int jobs = text && text->find_first_not_of("0123456789") == std::string::npos && text->size() < 5
                            ? std::atoi(text->c_str()) : 0;
       // "0" and every rejected text end here, and the message names the form the user typed.
       if (jobs < 1) return std::string(name) + " takes a number of jobs from 1";
       parsed.jobs = static_cast<unsigned>(jobs);
       return std::nullopt;
     }},
    {"--report", {}, true, setText<&Arguments::reportPath, kReportError>},
    {"--appearance", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& look) -> std::optional<std::string> {
       if (look == "dark") parsed.appearance = core::Appearance::Dark;
       else if (look == "tinted") parsed.appearance = core::Appearance::Tinted;
       else return "--appearance takes dark or tinted";
       return std::nullopt;
     }},
    {"--macos-shape", {}, false, setFlag<&Arguments::macosShape>},
    {"--macos-shape-all", {}, false,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>&) -> std::optional<std::string> {
       // The -all form implies --macos-shape itself, so the check of --fit and --pad against
       // macosShape also passes with it alone.
       parsed.macosShape = parsed.macosShapeAll = true;
       return std::nullopt;
     }},
    {"--fit", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& fit) -> std::optional<std::string> {
       if (fit == "contain") parsed.shaping.fit = imageops::ArtworkFit::Contain;
       else if (fit == "cover") parsed.shaping.fit = imageops::ArtworkFit::Cover;
       else return "--fit takes contain or cover";
       // shapingGiven lets the check after the loop reject --fit and --pad given without
       // --macos-shape.
       parsed.shapingGiven = true;
       return std::nullopt;
     }},
    {"--pad", {}, true,
     [](Arguments& parsed, std::string_view, const std::optional<std::string>& text) -> std::optional<std::string> {
       // -1 marks a missing or unreadable value, so one range test covers every failure; the upper
       // bound comes from kMaxShapePadPercent, though the message text names 40.
       int percent = -1;
       if (text) {
         const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), percent);
         if (ec != std::errc() || end != text->data() + text->size()) percent = -1;
       }
       if (percent < 0 || percent > imageops::kMaxShapePadPercent) return "--pad takes a percentage from 0 to 40";
       parsed.shaping.padPercent = percent;
       parsed.shapingGiven = true;
       return std::nullopt;
     }},
};

// Compares against the whole option name, or a non-empty alias; names are never shorter than two
// characters, since shorter words are taken as inputs.
const OptionSpec* optionSpec(std::string_view name) {
  for (const OptionSpec& o : kOptions)
    if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
  return nullptr;
}

}  // namespace

// Returns either the parsed arguments or an error message; --help returns at once, before the
// checks that join several options.
std::variant<Arguments, std::string> parseArguments(std::span<const std::string> args) {
  Arguments parsed;
  bool optionsEnded = false;
  std::string pendingSlot;  // a --slot no output has used yet
  // The slot named by the latest --slot. It stays set after an output uses it, so every later
  // per-slot output and --hotspot applies to it until the next --slot.
  std::optional<core::SlotId> slot;
  // In batch mode the outputs take no file name: look for --batch before reading them.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // An empty batchDir only marks batch mode here; applying --batch in the main pass stores the
    // real folder. The scan stops at "--", so a "--batch" after it stays an input.
    if (arg == "--batch" || arg.starts_with("--batch=")) parsed.batchDir = "";
  }
  // Known before the main pass, so outputs given before --batch are read without a file name as
  // well.
  const bool batch = parsed.batchDir.has_value();

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" every word is an input, and so is any word that does not start with '-',
    // including a lone "-".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only long options are split at "=": a word such as "-j=4" is looked up whole, and is not
    // matched as -j.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    // The option's value: after "=" or the next argument.
    auto value = [&]() -> std::optional<std::string> {
      if (inlineValue) return inlineValue;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };

    std::optional<std::string> error;
    if (const OptionSpec* rule = optionSpec(name)) {
      if (!rule->takesValue && inlineValue) {
        error = name + " takes no value";
      } else {
        // value() is called only for options that take one, so a flag leaves the next word to be
        // read on its own.
        error = rule->apply(parsed, name, rule->takesValue ? value() : std::nullopt);
        // Stops at --help, so the words after it and the checks below, such as the need for an
        // input, are skipped.
        if (!error && rule->name == "--help") return parsed;
      }
    } else if (name == "--slot") {
      // A second --slot while the first still waits for an output is an error, so no --slot is
      // silently replaced.
      const auto text = value();
      const auto id = text ? core::slotFromName(*text) : std::nullopt;
      if (!id) error = "--slot takes one of: " + slotNames();
      else if (!pendingSlot.empty()) error = "--slot " + pendingSlot + " is followed by no output";
      else {
        slot = id;
        pendingSlot = *text;
      }
    } else if (name == "--hotspot") {
      const auto text = value();
      // Kind and size fall back to defaults when no slot was given; with no slot, the "give --slot
      // NAME before it" message is chosen first anyway.
      const core::SlotKind kind = slot ? core::slotInfo(*slot).kind : core::SlotKind::Pasteboard;
      const core::SlotSize size = slot ? core::controlSize(*slot) : core::SlotSize{};
      const auto point = text ? parsePoint(*text, size) : std::nullopt;
      // Checked in order: a slot must be given, it must not be a pasteboard or palette slot, and
      // then the point must lie inside that slot's control size.
      if (!slot) error = "--hotspot sets the hotspot of one slot: give --slot NAME before it";
      else if (kind == core::SlotKind::Pasteboard || kind == core::SlotKind::Palette)
        error = "--hotspot takes no pasteboard or palette slot";
      else if (!point)
        error = "--hotspot takes X,Y inside the " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                " picture of " + std::string(core::slotName(*slot)) + ", such as 0,0";
      else {
        // A hotspot counts as a use of the pending --slot, just as an output does.
        parsed.hotspots.emplace_back(*slot, *point);
        pendingSlot.clear();
      }
    } else {
      // An option that is neither in the table nor --slot or --hotspot must name an output format.
      const formats::FileFormat* option = formats::formatOfOption(name);
      // A format with no family form writes only one slot and needs a --slot before it. A format
      // that has both forms, such as --ico, writes the slot alone only when a slot is set
      // (single), and the whole family otherwise.
      const bool needsSlot = option && !option->family;
      const bool single = option && option->slot && slot;
      if (!option) {
        error = "unknown option " + name;
      } else if (batch) {
        // In batch mode the value is never read, so the next word stays an input; the path is left
        // empty, to be made from each input and OUTDIR.
        if (inlineValue) error = name + " takes no file name in batch mode";
        else if (needsSlot && !slot) error = name + " writes one slot: give --slot NAME before it";
        else {
          parsed.outputs.push_back({option, "", single ? slot : std::nullopt});
          if (single) pendingSlot.clear();
        }
      } else if (const auto path = value(); !path || path->empty()) {
        // A missing or empty value is reported as a folder or a file name, by the format's target.
        error = name + (option->target != formats::Target::File ? " needs a folder name" : " needs a file name");
      } else if (needsSlot && !slot) {
        error = name + " writes one slot: give --slot NAME before it";
      } else {
        parsed.outputs.push_back({option, *path, single ? slot : std::nullopt});
        if (single) pendingSlot.clear();
      }
    }
    // The first error ends parsing, and its text is the result.
    if (error) return *error;
  }
  // A --slot that no output or --hotspot used before the end is an error.
  if (!pendingSlot.empty()) return "--slot " + pendingSlot + " is followed by no output";
  // True when some output's format has the given option name.
  const auto writes = [&](std::string_view option) {
    return std::any_of(parsed.outputs.begin(), parsed.outputs.end(), [&](const Output& o) { return o.format->option == option; });
  };
  // Trace: --hicolor without --name makes named true and the name empty, so they differ and the
  // error follows. --web with --name differs too, but the exception holds because no named output
  // is written. --name alone, with no such output, is an error.
  const bool named = writes("--hicolor") || writes("--xcursor-theme");
  if (named != !parsed.iconName.empty() && !((writes("--template") || writes("--web")) && !named))
    return std::string("--hicolor and --xcursor-theme go with --name");
  // The checks below run in this order, so with several faults the first one listed is the one
  // reported; "no input file" is checked only after the --name and shaping rules.
  if (parsed.shapingGiven && !parsed.macosShape) return std::string("--fit and --pad go with --macos-shape");
  if (parsed.inputs.empty()) return std::string("no input file");
  if ((parsed.json || parsed.fixPath) && !parsed.check) return std::string("--json and --fix go with --check");
  // --check is refused with any output option, with batch mode, with --list and with --dump; its
  // only file is the one --fix writes.
  if (parsed.check && (batch || !parsed.outputs.empty() || parsed.list || parsed.dumpDir))
    return std::string("--check writes no output but --fix's, and does not go with --batch, --list or --dump");
  // --fix writes one file, so it needs exactly one input.
  if (parsed.fixPath && parsed.inputs.size() != 1) return std::string("--fix mends one input");
  // --jobs and --report only apply to batch mode.
  if (!batch && (parsed.jobs || parsed.reportPath)) return std::string("-j and --report go with --batch");
  if (batch && (parsed.list || parsed.dumpDir)) return std::string("--list and --dump do not go with --batch");
  return parsed;
}

// A raw string literal, so its quotes, angle brackets and backslash-free layout appear as typed;
// it ends with a newline.
std::string usageText() {
  return R"(Usage: vexilo-convert [options] INPUT...
       vexilo-convert --batch OUTDIR [-j N] [--report FILE] [options] INPUT...
       vexilo-convert --check [--json] [--fix OUT [--force]] INPUT...

Reads every INPUT in turn onto one board, as File > Import does (icns, .ico, .bmp, JPEG, PNG,
raw icon elements, MacBinary, AppleSingle, AppleDouble, BinHex, resource forks, Windows
executables, cursors: .cur, .ani and X11 cursor files, .iconset folders, SVG drawings: .svg and
.svgz, rendered at every empty size, macOS layered icons: .icon folders, drawn flat in each
empty size and look), so several inputs make up one family. Then, in this order:
--appearance, --hotspot, --fill-sizes, --mask, --list, --dump, and the outputs in the order
given, each written by the command the menus run.

Family outputs:
  --icns FILE                 icns file (Save > Macintosh Icon > Data Only), with ic256,
                              ic512 and ic1024 as PNG elements
  --macbinary-resource FILE   MacBinary file, the icns in the resource fork
  --macbinary-both FILE       MacBinary file, the icns in both forks
  --custom-icon FILE          MacBinary file of a volume or folder custom icon
  --ico FILE                  Windows icon file of ic16, ic32, ic48, ic128 and ic256 (PNG)
  --ico-sizes LIST            the sizes of every family --ico instead, such as
                              16,20,24,32,40,48,64,256 (Windows at 100 % to 400 %) or
                              16,32,48 (a web favicon): each from the slot of its size, else
                              rendered from the SVG input, else reduced from the next larger
                              picture; nothing is written when a size cannot be made
  --hicolor DIR --name NAME   an icon theme folder for a Linux desktop entry:
                              DIR/16x16/apps/NAME.png and 22, 24, 32, 48, 64, 128, 256, 512
                              (1024 when the board has it), made as --ico-sizes makes them;
                              with an SVG input also DIR/scalable/apps/NAME.svg
  --iconset DIR               macOS .iconset folder: icon_16x16.png to icon_512x512@2x.png
                              from ic16, ic32, ic128, ic256, ic512 and ic1024 (the 64-pixel
                              file reduced from the next larger picture); sizes the board
                              lacks are left out
  --icon-bundle DIR           macOS layered icon (DIR.icon): DIR/icon.json and
                              DIR/Assets/icon.svg, the SVG input itself, or else
                              DIR/Assets/icon.png, the largest picture; a dark appearance on
                              the board becomes DIR/Assets/icon-dark.png, shown in dark mode
  --fill COLOR                the background of --icon-bundle's layers (#RRGGBB, #RGB or
                              #RRGGBBAA); without it the background stays transparent
  --cur FILE                  Windows cursor file of the same entries as --ico (--ico-sizes
                              too); each entry's hotspot that of its slot, or scaled from the
                              nearest slot that has one for a size made otherwise; without
                              one, the top-left corner
  --xcursor FILE              X11 cursor file (a Linux cursor theme's): every square size
                              the board holds and 24, 32, 48 and 64, made as --hicolor makes
                              its sizes; the hotspots as --cur writes them
  --xcursor-theme DIR --name NAME
                              a cursor theme folder: DIR/cursors/NAME (as --xcursor
                              writes it) and DIR/index.theme naming the theme NAME, unless
                              the folder has one already, which is left as it is
  --template DIR              menu-bar template images for macOS in DIR: NAMETemplate.png
                              (16 pixels), NAMETemplate@2x.png (32), NAME18Template.png
                              (18) and NAME18Template@2x.png (36); NAME the first input's
                              name without extension, or --name. Black, with alpha the
                              picture's times one minus its luminance (Rec. 709 on the
                              sRGB values): dark parts opaque, light parts transparent
  --web DIR                   a web site's icons in DIR: favicon.ico (16, 32, 48),
                              favicon.svg (the SVG input itself), apple-touch-icon.png (180,
                              the picture 160 pixels wide over the background), icon-192.png,
                              icon-512.png, icon-512-maskable.png (the picture inside the
                              central circle of 0.8 of the side, over the background) and
                              site.webmanifest naming the PNG icons and the app: --name, or
                              the first input's name without extension. Sizes that cannot be
                              made are left out. The HTML <link> lines of the files written
                              are printed on standard output (not in batch mode)
  --background COLOR          the background of --web's opaque icons (#RRGGBB, #RGB or
                              #RRGGBBAA, whose alpha is ignored); white without it

macOS app icons:
  --macos-shape               write the macOS outputs (--icns, --iconset, --macbinary-*,
                              --custom-icon, a slot's --icns) from the pictures made app
                              icons: each square size the board holds redrawn from the
                              largest picture (the SVG input at each size) into the
                              rounded square of the macOS grid (824 of 1024 pixels) over
                              its drop shadow, transparent around; the other outputs keep
                              the pictures full-bleed
  --macos-shape-all           the same for every output
  --fit contain|cover         a picture that is not square: whole inside the shape, the
                              rest of the shape its background (the mean of its four
                              corners; contain, the default), or filling it, cropped (cover)
  --pad PERCENT               the picture inset by PERCENT (0 to 40) of the shape's side,
                              the shape around it its background

One image (the pop-up's Save Image As):
  --slot NAME                 the slot the --bmp, --jpeg, --png, --ico and --icns options
                              after it write, up to the next --slot; NAME is one of
                              ic128 im128 ic48 im48 ic32 im32 icNB imNB ic16 im16 ic12 im12
                              PB16 PB32 PB48 PB128 ipal16 ipalicon ipal256
                              ic256 ic512 ic1024
  --bmp FILE                  the slot's picture as a BMP file, in its own pixel format
  --jpeg FILE                 the slot's picture as a JPEG file
  --png FILE                  the slot's picture as a PNG file (8-bit RGBA, or as
                              --optimize writes it)
  --ico FILE, --icns FILE     after --slot: the slot alone as an icon or icns file
  --hotspot X,Y               after --slot: the slot's cursor hotspot, the pixel X,Y of its
                              picture (0,0 the top-left corner), set once every input is
                              read; a slot without a picture is an output not written

The board:
  --appearance dark|tinted    work on another look of the icon: dark, the dark appearance
                              of an icns file or a layered icon (the main family, an --icns
                              output without a nested one; inputs without one are an error
                              and nothing is written); tinted, the tinted pictures the inputs
                              gave, else every picture turned grey by its luminance
                              (Rec. 709), alpha kept
  --fill-sizes                Create All Sizes, first of all: every empty size below the
                              largest picture (ic1024 down to ic16, then ic12, icNB and
                              imNB) reduced from it, each with its alpha as an 8-bit mask;
                              a --mask with it then cuts the 12 to 48 masks to 1 bit
  --mask                      Create All Masks before anything is listed or written
  --list                      print one line per slot holding a picture on standard
                              output: name, width, height, recorded depth (1-7)
  --dump DIR                  write DIR/<slot>.png (8-bit RGBA, the pixels as stored) for
                              every slot holding a picture, and DIR/board.txt (as --list)

Batch mode:
  --batch OUTDIR              convert every INPUT on its own, as a call of its own would;
                              folders are walked (an .iconset or .icon folder is one
                              input). The outputs are given without a name and go to
                              OUTDIR/<path>/<name>.<ext> (path: the input's folder as given
                              when relative, or the path under the folder given; name: the
                              input's without extension, or whole where another file of its
                              folder has that name;
                              a --slot output adds -<slot>; .bin for MacBinary outputs,
                              -rsrc.bin for --macbinary-resource, -custom.bin for
                              --custom-icon, -web for --web). Inputs whose outputs are all newer are
                              skipped unless --force. Exit status: the worst input's
  -j, --jobs N                inputs converted at once (one per core by default)
  --report FILE               one JSON line per input: input, status, skipped, slots
                              filled, outputs written, messages

Windows executables and libraries:
  --list-groups               print the icon groups of each executable input, first of all,
                              one line each: name or number, then WIDTHxHEIGHTxBITS of its
                              images; the first is the one Windows shows; then the cursor
                              groups, labelled cursor:NAME, each image's hotspot after it
                              (32x32x1@5,6)
  --group NAME|NUMBER         read only that icon group of an executable input, or with
                              cursor:NAME that cursor group (without it, every icon image and
                              bitmap is read)

Checking files:
  --check                     print each INPUT's faults, nothing else: for each, its
                              severity (damaged, will show wrong, wasteful, advice), what
                              it means and what mends it; icns elements, masks and table of
                              contents, .ico and .cur directories, masks, sizes and
                              hotspots, .ani frames, executables' icon groups, X11 cursors,
                              and the damage any reader reports
  --json                      with --check: one JSON object a line for each INPUT, its
                              "file" and its "findings", each a "rule", a "severity"
                              (damaged, shows-wrong, wasteful, advice), a "message" and a
                              "mend"
  --fix OUT                   with --check and one INPUT: write it again mended to OUT, of
                              the kind OUT's extension names (else the input's), as
                              --fill-sizes and --optimize write it; .ico and .cur files of
                              16, 20, 24, 32, 40, 48, 64 and 256 pixels up to the largest
                              picture

Other options:
  --force                     replace existing files, the files of an existing .iconset
                              folder and the icons of a --hicolor folder (without it they
                              are left alone)
  --optimize                  write every PNG file and PNG element (icns, .ico, .iconset,
                              --hicolor, --png) as small as lossless PNG allows: the
                              fewest bits a pixel, filters tried, a strong deflate;
                              the .ico pictures of 48 pixels and more are PNG where that
                              is smaller. Pixels unchanged; tens of times slower
  --no-srgb                   write PNG files and elements without their sRGB chunk (13
                              bytes less each; readers then take the colours as sRGB anyway)
  --lang en|fr                language of the messages (English by default)
  -h, --help                  print this text and exit

Every message the window would show is printed on standard error; so is the overwrite
question, with its answer. "--option=VALUE" works too; "--" ends the options.

Exit status: 0 every input read and every file written; 1 an input could not be read or
its reader reported a problem (the files are still written); 2 wrong usage; 3 an output
was not written. With --check: 0 nothing found; 1 a file is damaged; 3 the mended file was
not written; 4 faults found that show wrong, waste room or call for advice.
)";
}

}  // namespace vexilo::cli
