/*
 * Gathers every file kind into one table, kFormats. Each row pairs the tests that recognise a file
 * (first bytes, text, name, last resort) and its decoder with up to two ways of writing it: one
 * for the whole board and one for a single slot. Each way couples a check run before the save
 * dialog with an Encode, whose run only builds bytes and whose prepare the save flow applies to
 * the board; it also carries dialog string numbers, a command and a menu place. The small
 * functions above the table adapt EncodeRequest fields to codec calls and turn an empty result
 * into a refusal or a failure. The exported lookups only read the table: the import filter walks
 * it by group, and the kind and option searches return the first matching row.
 */
#include "formats/file_formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "codecs/bmp_codec.h"
#include "core/file_helpers.h"
#include "codecs/png_codec.h"
#include "core/messages.h"
#include "imageops/all_sizes.h"
#include "mac/binhex.h"
#include "mac/envelopes.h"
#include "mac/icns.h"
#include "mac/resource_fork.h"
#include "mac/save_commands.h"
#include "formats/icon_bundle_writer.h"
#include "formats/iconset.h"
#include "formats/open_command.h"
#include "formats/sized_family.h"
#include "formats/svg_reader.h"
#include "formats/web_icons.h"
#include "formats/xcursor.h"
#include "win/ani_reader.h"
#include "formats/pictures.h"
#include "win/ico_reader.h"
#include "win/ico_writer.h"
#include "win/pe_resources.h"

namespace vexilo::formats {

namespace {

using core::Bytes;
using core::DecodedFamily;
using Path = std::string_view;

using core::Command;
using core::IconSet;
using core::SlotId;
using Request = EncodeRequest;

// Used as a byName test: a file that only carries this kind's extension, and whose content matched
// nothing, is not taken for this kind.
bool never(Bytes, Path) { return false; }

// For an output that would hold no picture (an .ico of no entry, an icns of no element, a slot
// without a picture).
constexpr int kEmptyOutput = 7102;

// An empty optional becomes a refusal carrying `refusal`; passing 0, as encodeSlotResource does,
// gives a refusal with no message.
Encoded fileOr(const Request& r, std::optional<core::ByteBuffer> bytes, int refusal = kEmptyOutput) {
  return bytes ? Encoded::file(r.path, std::move(*bytes)) : Encoded::refused(refusal);
}

// The MacBinary encoders stamp their output with this date: the current Macintosh time, shifted by
// the request's timeZoneShift.
std::uint32_t macDate(const Request& r) { return core::macNow(r.timeZoneShift); }

// Tests before the save dialog.
Encoded goesOn() { return {}; }
// goesOn's default Encoded is Files with no file at all, and lets the save continue; a slot with
// no picture is refused with no message.
Encoded slotHoldsPicture(const IconSet& b, const Request& r) {
  return b.slot(r.slot).picture ? goesOn() : Encoded::refused();
}
Encoded slotHasIcnsSize(const IconSet&, const Request& r) {
  return mac::hasIcnsSize(r.slot) ? goesOn() : Encoded::refused();
}
Encoded slotHasIcoSize(const IconSet&, const Request& r) {
  return win::hasIcoSize(r.slot) ? goesOn() : Encoded::refused();
}
// With no sizes asked, the check passes. With sizes, it builds the whole icon through icoOfSizes
// and returns that result, so a refusal from it is seen before any dialog; encodeIcoFamily then
// builds it again from the same arguments.
Encoded icoSizesMade(const IconSet& b, const Request& r) {
  return r.sizes.empty() ? goesOn() : icoOfSizes(b, r.sizes, r.drawing, r.everySize, r.path);
}
Encoded iconsetSource(const IconSet& b, const Request&) {
  return anyIconsetSource(b) ? goesOn() : Encoded::refused();
}

// Encoders.
Encoded encodeIcnsFamily(const IconSet& b, const Request& r) {
  // The icns header alone is 8 bytes (the magic and the total length), so a result of no more than
  // 8 bytes holds no element and is refused with kEmptyOutput.
  core::ByteBuffer icns = mac::writeIcnsFamily(b);
  return fileOr(r, icns.size() > 8 ? std::optional(std::move(icns)) : std::nullopt);  // an element at least
}
Encoded encodeIcnsSlot(const IconSet& b, const Request& r) {
  // An unfilled slot and a writeSlotIcns that gives nothing are refused alike, both with
  // kEmptyOutput.
  return b.slot(r.slot).filled() ? fileOr(r, mac::writeSlotIcns(b, r.slot)) : Encoded::refused(kEmptyOutput);
}
// The resource-fork and both-forks rows differ only in the flag given to familyMacBinary: false
// here, true on the next line. Both refuse an empty result with kEmptyOutput.
Encoded encodeResourceFork(const IconSet& b, const Request& r) { return fileOr(r, mac::familyMacBinary(b, false, macDate(r))); }
Encoded encodeBothForks(const IconSet& b, const Request& r) { return fileOr(r, mac::familyMacBinary(b, true, macDate(r))); }
// The 0 refusal makes an empty result silent, unlike the other MacBinary encoders.
Encoded encodeSlotResource(const IconSet& b, const Request& r) { return fileOr(r, mac::slotMacBinary(b, r.slot, macDate(r)), 0); }
Encoded encodeCustomIcon(const IconSet& b, const Request& r) {
  return fileOr(r, mac::customIconMacBinary(b, macDate(r)), core::msg::kNoCustomIconPicture);
}
Encoded encodeIcoFamily(const IconSet& b, const Request& r) {
  // Explicit sizes bypass the board's own ico slots; icoOfSizes builds the file, or refuses, on
  // its own terms.
  if (!r.sizes.empty()) return icoOfSizes(b, r.sizes, r.drawing, r.everySize, r.path);
  core::ByteBuffer bytes = win::writeIcoFamily(b);
  // One written entry or more counts as success.
  if (win::icoEntryCount(bytes)) return Encoded::file(r.path, std::move(bytes));
  // Only pictures larger than an icon file holds: Create All Sizes would make its entries.
  const auto& source = b.sourcePicture();
  // With zero entries, this test looks for pictures too large for an icon entry: a filled 512 or
  // 1024 slot, or a source whose longer side passes 256, the largest side an entry holds. Then the
  // refusal names the path, with a message chosen by commandLine. For example, a 600×400 source
  // with no smaller pictures gives 600 > 256, so this message is used rather than kEmptyOutput.
  if (b.slot(SlotId::ic512).filled() || b.slot(SlotId::ic1024).filled() ||
      (source && std::max(source->width(), source->height()) > 256))
    return Encoded::refused(r.commandLine ? 7501 : 7500, r.path);
  // Reached only when there is nothing to write by any route.
  return Encoded::refused(kEmptyOutput);
}
Encoded encodeIcoSlot(const IconSet& b, const Request& r) {
  // Same pattern as encodeIcnsSlot: an empty slot and an empty result both give kEmptyOutput.
  return b.slot(r.slot).filled() ? fileOr(r, win::writeIcoImage(b, r.slot)) : Encoded::refused(kEmptyOutput);
}
Encoded encodeCursorFamily(const IconSet& b, const Request& r) {
  // The cursor file is built from the requested sizes and the drawing. Its entries are counted
  // with the icon entry counter, and zero entries are refused.
  core::ByteBuffer cur = cursorFile(b, r.sizes, r.drawing);
  return win::icoEntryCount(cur) ? Encoded::file(r.path, std::move(cur)) : Encoded::refused(kEmptyOutput);
}
Encoded xcursorFamily(const IconSet& b, const Request& r) {
  // Images come from the board, with the drawing for sizes it lacks; none at all gives
  // kEmptyOutput, otherwise one file is written.
  const std::vector<CursorImage> images = cursorImagesOf(b, r.drawing);
  return images.empty() ? Encoded::refused(kEmptyOutput) : Encoded::file(r.path, encodeXcursor(images));
}
// What saving leaves on the board (see Encode): the pictures the Macintosh and Windows icon
// files were written from, widened to 32 bits.
void prepareIcns(IconSet& b, const Request&) { mac::prepareIcnsFamily(b); }
// Only a filled slot is prepared, matching encodeIcnsSlot, which refuses an empty one.
void prepareIcnsSlot(IconSet& b, const Request& r) {
  if (b.slot(r.slot).filled()) mac::prepareSlotIcns(b, r.slot);
}
void prepareSlotResource(IconSet& b, const Request& r) { mac::prepareSlotIcns(b, r.slot); }
void prepareCustomIcon(IconSet& b, const Request&) { mac::prepareCustomIcon(b); }
// With explicit sizes the file comes from icoOfSizes rather than the board's ico slots, so the
// board is left unchanged.
void prepareIcoFamily(IconSet& b, const Request& r) {
  if (r.sizes.empty()) win::widenIcoSlots(b, win::icoFamilySlots(b));
}
// {&r.slot, 1} is a one-element span holding just the requested slot; an empty slot is left alone,
// as encodeIcoSlot refuses it.
void prepareIcoSlot(IconSet& b, const Request& r) {
  if (b.slot(r.slot).filled()) win::widenIcoSlots(b, {&r.slot, 1});
}

// Each constant pairs a run with its prepare. resourceFork and bothForks reuse prepareIcns, and
// cursorFamily reuses prepareIcoFamily, so those saves leave the board as the icns or ico family
// save leaves it.
constexpr Encode icnsFamily{encodeIcnsFamily, prepareIcns};
constexpr Encode icnsSlot{encodeIcnsSlot, prepareIcnsSlot};
constexpr Encode resourceFork{encodeResourceFork, prepareIcns};
constexpr Encode bothForks{encodeBothForks, prepareIcns};
constexpr Encode slotResource{encodeSlotResource, prepareSlotResource};
constexpr Encode customIcon{encodeCustomIcon, prepareCustomIcon};
constexpr Encode icoFamily{encodeIcoFamily, prepareIcoFamily};
constexpr Encode icoSlot{encodeIcoSlot, prepareIcoSlot};
constexpr Encode cursorFamily{encodeCursorFamily, prepareIcoFamily};

// An encoder that fails writes nothing, and the file already there stays as it was.
Encoded bmpSlot(const IconSet& b, const Request& r) { return Encoded::file(r.path, core::encodeBmp(*b.slot(r.slot).picture)); }
// encodeJpeg can give nothing. That becomes Failed naming the path rather than a refusal, so the
// save reports the file as not made.
Encoded jpegSlot(const IconSet& b, const Request& r) {
  auto bytes = formats::encodeJpeg(*b.slot(r.slot).picture);
  return bytes ? Encoded::file(r.path, std::move(*bytes)) : Encoded::failed(r.path);
}
Encoded pngSlot(const IconSet& b, const Request& r) {
  // The PNG is made from the board and slot, not only from the slot's picture; an empty result is
  // a failure, as for JPEG.
  auto bytes = formats::encodeSlotPng(b, r.slot);
  return bytes ? Encoded::file(r.path, std::move(*bytes)) : Encoded::failed(r.path);
}
Encoded iconset(const IconSet& b, const Request& r) { return iconsetFiles(b, r.path); }
Encoded menuBarTemplates(const IconSet& b, const Request& r) {
  // With no icon name given, the template files are named from "Icon".
  return templateFiles(b, r.path, r.iconName.empty() ? std::string_view("Icon") : r.iconName, r.drawing);
}
Encoded anyPicture(const IconSet& b, const Request& r) {
  // Passes when there is a drawing, or when allSizesPicture finds a non-empty picture on the
  // board. With neither there is nothing to write, and the refusal is kEmptyOutput.
  return r.drawing || !imageops::allSizesPicture(b, std::nullopt).empty() ? goesOn() : Encoded::refused(kEmptyOutput);
}
// The icon name is passed on as given, even when empty.
Encoded hicolor(const IconSet& b, const Request& r) { return hicolorFiles(b, r.path, r.iconName, r.drawing); }
// The manifest names the app as --name says, else as the folder is named.
Encoded webIcons(const IconSet& b, const Request& r) {
  // The name is the last component of the chosen path: choosing "/out/Sample-web" names the app
  // "Sample-web". Under std::filesystem, a path ending in a separator has an empty filename.
  const std::string folder = std::filesystem::path(r.path).filename().string();
  return webIconFiles(b, r.path, r.iconName.empty() ? std::string_view(folder) : r.iconName, r.background, r.drawing);
}
// The window names the cursor's file in the theme's folder; the command line gives both apart.
Encoded xcursorTheme(const IconSet& b, const Request& r) {
  // With --name, the path is the theme folder and the name is the cursor's file.
  if (!r.iconName.empty()) return xcursorThemeFiles(b, r.path, r.iconName, r.drawing);
  const std::filesystem::path chosen(r.path);
  // Without a name, the chosen path is split: "/themes/mine/arrow" writes the cursor "arrow" into
  // "/themes/mine".
  return xcursorThemeFiles(b, chosen.parent_path(), chosen.filename().string(), r.drawing);
}

// Always ".bin" (the file is MacBinary), in place of the ".icns" the dialog may have added.
std::string binPath(std::string path) {
  // Each path character is lowered and matched against the lower-case literal, so ".ICNS" and
  // ".Icns" are removed too. The size test needs at least one character before the suffix.
  if (path.size() > 5 && std::equal(path.end() - 5, path.end(), ".icns", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      }))
    path.resize(path.size() - 5);
  // "Icon.icns" and "Icon.ICNS" become "Icon.bin", "Icon" becomes "Icon.bin", and ".icns" alone
  // becomes ".icns.bin".
  return path + ".bin";
}

// Each array holds the dialog's four string numbers in the order title, filter, extension,
// pattern. A 0 leaves that part plain, so the Xcursor, cursor theme and web dialogs have neither
// extension nor pattern, and kNoDialog gives a plain dialog.
constexpr std::array<int, 4> kIcnsDialog = {6435, 6436, 6437, 6438};
constexpr std::array<int, 4> kIcoDialog = {6423, 6440, 6418, 6439};
constexpr std::array<int, 4> kCursorDialog = {7592, 7593, 7594, 7595};
constexpr std::array<int, 4> kXcursorDialog = {7596, 7597, 0, 0};
constexpr std::array<int, 4> kXcursorThemeDialog = {7606, 7597, 0, 0};
constexpr std::array<int, 4> kWebDialog = {7711, 7597, 0, 0};
constexpr std::array<int, 4> kNoDialog = {};
// A null run makes operator bool false: the row cannot be written that way.
constexpr Encoder kNone{};
constexpr auto kFile = Target::File;

// In the order of recognition: the first whose test holds reads the file (rows written only are
// skipped). The window's menus list their items in this order too.
constexpr FileFormat kFormats[] = {
    {kIcns, "icns", {".icns"}, {"image/x-icns"}, "icns",
     [](FileHead h, std::uint64_t) { return std::equal(h.begin(), h.begin() + 4, "icns"); }, nullptr, never, false,
     [](Bytes b, Path) { return mac::decodeIcns(b); }, core::msg::kFileNotOpened, {nullptr, icnsFamily, kIcnsDialog, Command::SaveDataFork, SaveMenu::MacIcon}, {slotHasIcnsSize, icnsSlot, kIcnsDialog, Command::SaveSlotAsIcns, SaveMenu::SlotMac}, kFile, "--icns", ".icns", {}, nullptr, "*.icns", ImportGroup::Icons, true, true},
    {kAppleSingle, "AppleSingle", {}, {"application/applefile"}, "resourcefork",
     [](FileHead h, std::uint64_t) { return mac::isAppleSingle(h); }, nullptr, nullptr, false, mac::decodeAppleEntries, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, {}, ImportGroup::None, false, true},
    {kAppleDouble, "AppleDouble", {}, {"multipart/appledouble"}, "resourcefork",
     [](FileHead h, std::uint64_t) { return mac::isAppleDouble(h); }, nullptr, nullptr, false, mac::decodeAppleEntries, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, {}, ImportGroup::None, false, true},
    {kMacBinary, "MacBinary", {}, {"application/x-macbinary"}, "resourcefork", mac::isMacBinary, nullptr, nullptr,
     false, mac::decodeMacBinary, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.bin", ImportGroup::Resources, false, true},
    {kExecutable, "Windows program", {}, {"application/x-ms-dos-executable"}, "exe",
     [](FileHead h, std::uint64_t) { return h[0] == 'M' && h[1] == 'Z'; }, nullptr, nullptr, false,
     [](Bytes b, Path p) { return win::decodeExe(b, p); }, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.exe;*.dll", ImportGroup::Executables, false, true},
    {kAnimatedCursor, "Windows animated cursor", {".ani"}, {"application/x-navi-animation"}, "ico",
     [](FileHead h, std::uint64_t) { return win::isAnimatedCursor(h); }, nullptr, nullptr, false,
     [](Bytes b, Path) { return win::decodeAnimatedCursor(b); }, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.ani", ImportGroup::Cursors, false, true},
    {kXcursor, "X11 cursor", {}, {"image/x-xcursor"}, "xcursor",
     [](FileHead h, std::uint64_t) { return isXcursor(h); }, nullptr, nullptr, false,
     [](Bytes b, Path) { return decodeXcursor(b); }, core::msg::kUnsupportedFile, {nullptr, xcursorFamily, kXcursorDialog, Command::SaveXcursor, SaveMenu::Cursor}, kNone, kFile, "--xcursor", "-cursor", {}, nullptr, {}, ImportGroup::None, false, true},
    {kBinHex, "BinHex", {".hqx"}, {"application/mac-binhex40"}, "resourcefork", nullptr, mac::isBinHex, never, false,
     mac::decodeBinHexFile, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.hqx", ImportGroup::Resources, false, true},
    {kSvg, "SVG", {".svg", ".svgz"}, {"image/svg+xml"}, "svg", nullptr, looksLikeSvg,
     [](Bytes, Path p) { return hasSvgExtension(p); }, false, decodeSvg, core::msg::kUnsupportedFile, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.svg;*.svgz", ImportGroup::Drawings},
    {kUnknown, "iconset folder", {}, {}, "iconsetwrite", nullptr, nullptr, nullptr, false, nullptr, 0,
     {iconsetSource, iconset, {7231, 7232, 7233, 0}, Command::SaveIconset, SaveMenu::Family}, kNone, Target::Folder, "--iconset",
     ".iconset", {}, nullptr, {}, ImportGroup::None, true},
    {kUnknown, "macOS layered icon", {}, {}, "iconbundlewrite", nullptr, nullptr, nullptr, false, nullptr, 0,
     {anyPicture, {iconBundleFiles}, {7671, 7672, 7673, 0}, Command::SaveIconBundle, SaveMenu::Family}, kNone, Target::Tree, "--icon-bundle",
     ".icon", {}, nullptr},  // icon.json, Assets/
    {kUnknown, "web icon set", {}, {}, "webicons", nullptr, nullptr, nullptr, false, nullptr, 0,
     {anyPicture, webIcons, kWebDialog, Command::SaveWebIcons, SaveMenu::Family}, kNone, Target::Folder, "--web", "-web", {}, nullptr},
    {kIco, "Windows icon", {".ico"}, {"image/vnd.microsoft.icon"}, "ico", nullptr, nullptr,
     [](Bytes b, Path) { return win::hasIcoHeader(b); }, false,
     [](Bytes b, Path) { return win::decodeIco(b); }, core::msg::kFileNotOpened, {icoSizesMade, icoFamily, kIcoDialog, Command::SaveFamilyAsIco, SaveMenu::Family}, {slotHasIcoSize, icoSlot, kIcoDialog, Command::SaveSlotAsIco, SaveMenu::SlotWindows}, kFile, "--ico", ".ico", {}, nullptr, "*.ico", ImportGroup::Icons, false, true},
    {kCursor, "Windows cursor", {".cur"}, {"image/x-win-bitmap"}, "ico", nullptr, nullptr,
     [](Bytes b, Path) { return win::hasIcoHeader(b); }, false, [](Bytes b, Path) { return win::decodeIco(b); }, core::msg::kFileNotOpened, {nullptr, cursorFamily, kCursorDialog, Command::SaveCursor, SaveMenu::Cursor}, kNone, kFile, "--cur", ".cur", {}, nullptr, "*.cur", ImportGroup::Cursors, false, true},
    {kBmp, "BMP", {".bmp"}, {"image/bmp"}, "bmp", nullptr, nullptr, nullptr, false, formats::decodeBmpImport, core::msg::kUnsupportedFile, kNone, {slotHoldsPicture, bmpSlot, {6431, 6432, 6433, 6434}, Command::SaveSlotAsBmp, SaveMenu::SlotPicture}, kFile, "--bmp", ".bmp", {}, nullptr, "*.bmp", ImportGroup::Icons},
    {kJpeg, "JPEG", {".jpg", ".jpeg"}, {"image/jpeg"}, "jpeg", nullptr, nullptr, nullptr, false, formats::decodeJpegImport, core::msg::kUnsupportedFile, kNone, {slotHoldsPicture, jpegSlot, {6427, 6428, 6429, 6430}, Command::SaveSlotAsJpeg, SaveMenu::SlotPicture}, kFile, "--jpeg", ".jpg", {}, nullptr, "*.jpg;*.jpeg", ImportGroup::Pictures},
    {kPng, "PNG", {".png"}, {"image/png"}, "png", [](FileHead h, std::uint64_t) { return core::isPng(h); }, nullptr,
     nullptr, false, formats::decodePngImport, core::msg::kUnsupportedFile, kNone, {slotHoldsPicture, pngSlot, {6447, 6448, 6449, 6450}, Command::SaveSlotAsPng, SaveMenu::SlotPicture}, kFile, "--png", ".png", {}, nullptr, "*.png", ImportGroup::Pictures},
    {kResourceFork, "resource fork", {}, {"application/x-mac-resource-fork"}, "resourcefork", nullptr,
     mac::isResourceFork, nullptr, true, [](Bytes b, Path) { return mac::decodeResourceFork(b); }, core::msg::kFileNotOpened, kNone, kNone, kFile, {}, {}, {}, nullptr, "*.rsrc", ImportGroup::Resources, false, true},
    // Written only.
    {kUnknown, "MacBinary, icns in the resource fork", {}, {}, "write", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, resourceFork, {6424, 6426, 6425, 0}, Command::SaveResourceFork, SaveMenu::MacIcon}, kNone, kFile, "--macbinary-resource",
     "-rsrc.bin", "*.bin", nullptr, {}, ImportGroup::None, true},
    {kUnknown, "MacBinary, icns in both forks", {}, {}, "write", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, bothForks, {6442, 6426, 6425, 0}, Command::SaveBothForks, SaveMenu::MacIcon}, kNone, kFile, "--macbinary-both", ".bin",
     "*.bin", nullptr, {}, ImportGroup::None, true},
    {kUnknown, "MacBinary, one icns resource", {}, {}, "write", nullptr, nullptr, nullptr, false, nullptr, 0, kNone,
     {slotHasIcnsSize, slotResource, {6441, 6436, 6437, 6438}, Command::SaveSlotAsResource, SaveMenu::SlotMac}, kFile, {}, {}, {}, binPath, {}, ImportGroup::None, true},
    {kUnknown, "custom icon", {}, {}, "write", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, customIcon, {6443, 6444, 6445, 6446}, Command::SaveCustomIcon, SaveMenu::SlotMac}, kNone, kFile, "--custom-icon",
     "-custom.bin", {}, nullptr, {}, ImportGroup::None, true},
    {kUnknown, "icon theme folder", {}, {}, "write", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, hicolor, kNoDialog, {}}, kNone, Target::Tree, "--hicolor", "-hicolor", {}, nullptr},  // <size>/apps/<--name>.png
    {kUnknown, "cursor theme folder", {}, {}, "xcursortheme", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, xcursorTheme, kXcursorThemeDialog, Command::SaveXcursorTheme, SaveMenu::Cursor}, kNone, Target::Tree, "--xcursor-theme", "-cursors", {}, nullptr},  // cursors/<--name>
    {kUnknown, "menu-bar template images", {}, {}, "template", nullptr, nullptr, nullptr, false, nullptr, 0,
     {nullptr, menuBarTemplates, kNoDialog, {}}, kNone, Target::Folder, "--template", "-template", {}, nullptr},  // <--name>Template.png
};

}  // namespace

// The span covers every row, written-only ones included, in recognition order.
std::span<const FileFormat> fileFormats() { return kFormats; }

std::string importFilter(core::Language language) {
  // The names of the groups, in ImportGroup's order.
  constexpr int kGroupNames[] = {0, 7599, 7600, 7601, 7602, 7407, 7603};
  // `every` gathers all patterns for the first entry; `groups` holds one label-and-patterns pair
  // per group.
  std::string every, groups;
  // Index 0 is ImportGroup::None and is skipped, so rows with no import group never appear; each
  // later index is the enum value of its group.
  for (int group = 1; group < static_cast<int>(std::size(kGroupNames)); ++group) {
    std::string patterns;
    // A group's rows are joined in table order: Resources gives "*.bin;*.hqx;*.rsrc" from the
    // MacBinary, BinHex and resource fork rows.
    for (const FileFormat& format : kFormats)
      if (static_cast<int>(format.importGroup) == group)
        patterns += (patterns.empty() ? "" : ";") + std::string(format.importPatterns);
    // A group with no patterns leaves no entry at all, neither a label nor an empty pattern list.
    if (patterns.empty()) continue;
    every += (every.empty() ? "" : ";") + patterns;
    groups += core::loadLocalString(kGroupNames[group], language) + "|" + patterns + "|";
  }
  // The whole string alternates labels and patterns, separated by "|". It starts with the
  // all-supported label and every pattern, then gives each group's pair, and ends with the last
  // label and "*.*".
  return core::loadLocalString(7598, language) + "|" + every + "|" + groups + core::loadLocalString(7604, language) + "|*.*";
}

// Only readable rows count. The written-only rows, all of kind kUnknown, are never returned, so
// kUnknown gives nullptr; of several readable rows of one kind, the first is returned.
const FileFormat* formatOfKind(int kind) {
  const auto* f = std::find_if(std::begin(kFormats), std::end(kFormats),
                               [&](const FileFormat& r) { return r.readable() && r.kind == kind; });
  return f == std::end(kFormats) ? nullptr : f;
}

// Rows without an option are skipped, so an empty option finds nothing; "--ico" gives the Windows
// icon row.
const FileFormat* formatOfOption(std::string_view option) {
  const auto* f = std::find_if(std::begin(kFormats), std::end(kFormats),
                               [&](const FileFormat& r) { return !r.option.empty() && r.option == option; });
  return f == std::end(kFormats) ? nullptr : f;
}

}  // namespace vexilo::formats
