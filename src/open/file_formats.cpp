/*
 * Describes each kind of file that can be opened as one row: its kind, name, extensions, MIME
 * types, manual anchor, recognition tests, decoder and failure message. Rows with a head test come
 * first, then those known by their text, then those known only by name. The bare resource fork
 * comes last and is marked as a last resort, so a file goes to the earliest row that claims it.
 * fileFormats hands out the whole table in that order, and formatOfKind finds one row.
 */
#include "open/file_formats.h"

#include <algorithm>

#include "codecs/png_codec.h"
#include "mac/binhex.h"
#include "mac/envelopes.h"
#include "mac/icns.h"
#include "mac/resource_fork.h"
#include "open/open_command.h"
#include "open/svg_reader.h"
#include "open/xcursor.h"
#include "win/ani_reader.h"
#include "win/bmp_jpeg.h"
#include "win/ico_reader.h"
#include "win/pe_resources.h"

namespace vexilo::open {

namespace {

using core::Bytes;
using core::DecodedFamily;
using Path = std::string_view;

// The name test of the icns and BinHex rows: a real file of either kind is already recognised by
// its content, so a matching extension alone never makes a file one of them.
bool never(Bytes, Path) { return false; }

// In the order of recognition: the first whose test holds reads the file.
constexpr FileFormat kFormats[] = {
    {kIcns, "icns", {".icns"}, {"image/x-icns"}, "icns",
     [](FileHead h, std::uint64_t) { return std::equal(h.begin(), h.begin() + 4, "icns"); }, nullptr, never, false,
     [](Bytes b, Path) { return mac::decodeIcns(b); }, 1041},
    {kAppleSingle, "AppleSingle", {}, {"application/applefile"}, "resourcefork",
     [](FileHead h, std::uint64_t) { return mac::isAppleSingle(h); }, nullptr, nullptr, false, mac::decodeAppleEntries, 1041},
    {kAppleDouble, "AppleDouble", {}, {"multipart/appledouble"}, "resourcefork",
     [](FileHead h, std::uint64_t) { return mac::isAppleDouble(h); }, nullptr, nullptr, false, mac::decodeAppleEntries, 1041},
    {kMacBinary, "MacBinary", {}, {"application/x-macbinary"}, "resourcefork", mac::isMacBinary, nullptr, nullptr,
     false, mac::decodeMacBinary, 1041},
    {kExecutable, "Windows program", {}, {"application/x-ms-dos-executable"}, "exe",
     [](FileHead h, std::uint64_t) { return h[0] == 'M' && h[1] == 'Z'; }, nullptr, nullptr, false,
     [](Bytes b, Path p) { return win::decodeExe(b, p); }, 1041},
    {kPng, "PNG", {".png"}, {"image/png"}, "png", [](FileHead h, std::uint64_t) { return core::isPng(h); }, nullptr,
     nullptr, false, win::decodePngImport, 6422},
    {kAnimatedCursor, "Windows animated cursor", {".ani"}, {"application/x-navi-animation"}, "ico",
     [](FileHead h, std::uint64_t) { return win::isAnimatedCursor(h); }, nullptr, nullptr, false,
     [](Bytes b, Path) { return win::decodeAnimatedCursor(b); }, 1041},
    {kXcursor, "X11 cursor", {}, {"image/x-xcursor"}, "xcursor",
     [](FileHead h, std::uint64_t) { return isXcursor(h); }, nullptr, nullptr, false,
     [](Bytes b, Path) { return decodeXcursor(b); }, 6422},
    {kBinHex, "BinHex", {".hqx"}, {"application/mac-binhex40"}, "resourcefork", nullptr, mac::isBinHex, never, false,
     mac::decodeBinHexFile, 1041},
    {kSvg, "SVG", {".svg", ".svgz"}, {"image/svg+xml"}, "svg", nullptr, looksLikeSvg,
     [](Bytes, Path p) { return hasSvgExtension(p); }, false, decodeSvg, 6422},
    {kIco, "Windows icon", {".ico"}, {"image/vnd.microsoft.icon"}, "ico", nullptr, nullptr,
     [](Bytes b, Path) { return win::hasIcoHeader(b); }, false,
     [](Bytes b, Path) { return win::decodeIco(b); }, 1041},
    {kCursor, "Windows cursor", {".cur"}, {"image/x-win-bitmap"}, "ico", nullptr, nullptr,
     [](Bytes b, Path) { return win::hasIcoHeader(b); }, false, [](Bytes b, Path) { return win::decodeIco(b); }, 1041},
    {kBmp, "BMP", {".bmp"}, {"image/bmp"}, "bmp", nullptr, nullptr, nullptr, false, win::decodeBmpImport, 6422},
    {kJpeg, "JPEG", {".jpg", ".jpeg"}, {"image/jpeg"}, "jpeg", nullptr, nullptr, nullptr, false, win::decodeJpegImport, 6422},
    {kResourceFork, "resource fork", {}, {"application/x-mac-resource-fork"}, "resourcefork", nullptr,
     mac::isResourceFork, nullptr, true, [](Bytes b, Path) { return mac::decodeResourceFork(b); }, 1041},
};

}  // namespace

// The span covers the static table itself, so it stays valid for the whole run and keeps the order
// of recognition.
std::span<const FileFormat> fileFormats() { return kFormats; }

// Searches the rows in order and returns the first whose kind matches. Kinds with no row, such as
// raw icon elements, give nullptr, which callers must check.
const FileFormat* formatOfKind(int kind) {
  const auto* f = std::find_if(std::begin(kFormats), std::end(kFormats), [&](const FileFormat& r) { return r.kind == kind; });
  return f == std::end(kFormats) ? nullptr : f;
}

}  // namespace vexilo::open
