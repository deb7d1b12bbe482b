/*
 * Examines an icon file and turns what its readers list into findings. checkIconBytes first keeps
 * the error messages of the normal open dispatch. Then, by the sniffed or extension-given kind, it
 * fills one Examined with icns records, icon directories (the file's own, each .ani frame, each
 * executable group) or Xcursor images. findingsOf runs every row of kRules over that Examined in
 * table order, each test adding short texts to its own Found, and makes one Finding per rule that
 * found anything. The rest turns findings into sentences in the chosen language, a report and the
 * kind of box it is shown in.
 */
#include "formats/doctor.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "codecs/bmp_codec.h"
#include "codecs/coded_picture_size.h"
#include "codecs/png_codec.h"
#include "core/element_types.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "flows/interaction.h"
#include "formats/open_command.h"
#include "formats/xcursor.h"
#include "mac/icns.h"
#include "win/ani_reader.h"
#include "win/ico_reader.h"
#include "win/icon_groups.h"
#include "win/pe_resources.h"

namespace vexilo::formats {

// One picture of a Windows icon or cursor: what its directory (or icon group) says, and its data.
struct IconEntry {
  // The directory's own size, which may disagree with the data; the tests compare it with what
  // pictureOf reads from the data.
  int width = 0;
  int height = 0;
  int bitCount = 0;  // 0: the directory says nothing (cursors, many indexed icons)
  // Set only for cursor entries, from the .cur directory's planes and bit-count fields (x, then
  // y).
  std::optional<std::array<int, 2>> hotspot;
  core::Bytes data;
};

// A directory of such pictures: an .ico or .cur file, a frame of an .ani file, an icon group.
struct IconDirectory {
  std::string label;   // "" for the file itself, "frame 2", "group 101"
  bool cursor = false;
  bool file = true;    // a file of its own, not an executable's group
  std::vector<IconEntry> entries;
};

// Only the fields of the file's kind are filled, so for any other kind the rules that read the
// other fields find nothing.
struct Examined {
  std::vector<core::DecodedMessage> problems;  // the readers' errors and damage
  std::optional<mac::IcnsRecords> icns;
  std::vector<IconDirectory> directories;
  std::vector<CursorImage> xcursor;
};

namespace {

// Windows' icon sizes at 100 % to 300 % display scaling (besides 256 for the largest views).
constexpr std::array<int, 8> kNeededIcoSizes = {16, 20, 24, 32, 40, 48, 64, 256};

// Formats a size as "16×16" for the findings' details.
std::string size2(int w, int h) { return std::to_string(w) + "×" + std::to_string(h); }

// What the entry's data hold: a PNG, or a bitmap whose header gives its width, height (half the
// header's, which counts the AND mask) and bit count; nothing readable otherwise.
struct EntryPicture {
  bool png = false;
  int width = 0;
  int height = 0;
  int bits = 0;
};
// Returns nothing when a PNG's size cannot be read, or when a bitmap's header-size field is under
// 40, its header is cut short, or its size is out of range. PNGs count as 32 bits. Example: a
// 32×32 bitmap's header gives height 64, so 32 is returned.
std::optional<EntryPicture> pictureOf(core::Bytes data) {
  if (core::isPng(data)) {
    const auto size = core::codedPictureSize(data);
    if (!size) return std::nullopt;
    return EntryPicture{true, size->width, size->height, 32};
  }
  core::ByteReader header(data);
  if (header.le32() < 40) return std::nullopt;
  const auto width = static_cast<std::int32_t>(header.le32());
  const auto height = static_cast<std::int32_t>(header.le32());
  header.skip(2);
  const int bits = header.le16();
  // Widths above 1024 or heights above 2048 (twice 1024, because the height counts the mask) are
  // taken as unreadable.
  if (!header.ok() || width <= 0 || width > 1024 || height <= 0 || height > 2048) return std::nullopt;
  return EntryPicture{false, width, height / 2, bits};
}

// The width an entry counts for: its picture's, else its directory's.
int widthOf(const IconEntry& e) {
  const auto p = pictureOf(e.data);
  return p ? p->width : e.width;
}

// Whether a 32-bit bitmap entry with alpha has an AND mask that is set (transparent) anywhere but
// exactly where alpha is 0. Entries without alpha (all 0: shown opaque) or without a whole AND
// mask say nothing.
bool maskDisagreesWithAlpha(core::Bytes data) {
  // Only square 32-bit bitmaps are checked. The 4-byte pixels follow the header, then the 1-bit
  // AND mask with rows of dibRowBytes(w, 1) bytes. Data too short for either makes bytesAt give
  // nothing, and the entry says nothing.
  const auto p = pictureOf(data);
  if (!p || p->png || p->bits != 32 || p->width != p->height) return false;
  const std::size_t headerSize = core::readLE32(data.data());
  const std::size_t w = static_cast<std::size_t>(p->width);
  const std::size_t stride = core::dibRowBytes(w, 1);
  const auto pixels = core::bytesAt(data, headerSize, w * w * 4);
  const auto mask = core::bytesAt(data, headerSize + w * w * 4, stride * w);
  if (!pixels || !mask) return false;
  bool anyAlpha = false;
  // Alpha is byte 3 of each pixel; a picture whose alpha is zero everywhere is shown opaque, so
  // its mask is not compared.
  for (std::size_t i = 0; i < w * w; ++i) anyAlpha = anyAlpha || (*pixels)[i * 4 + 3] != 0;
  if (!anyAlpha) return false;
  for (std::size_t y = 0; y < w; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const bool transparent = (*pixels)[(y * w + x) * 4 + 3] == 0;
      // Mask bits run from the most significant bit: pixel x is bit 7 - x % 8 of byte x / 8 of its
      // row. Pixels and mask are stored in the same row order, so both are read with the same y.
      const bool masked = (((*mask)[y * stride + x / 8] >> (7 - x % 8)) & 1) != 0;
      if (transparent != masked) return true;
    }
  return false;
}

// Prefixes the directory's label, e.g. "group 101: 20, 24"; the file's own directory has an empty
// label and gets the bare text.
std::string labelled(const IconDirectory& d, std::string text) {
  return d.label.empty() ? text : d.label + ": " + text;
}

// --- The rules' tests --------------------------------------------------------------------------

void readerProblems(const Examined& file, Found& found) { found.readerMessages = file.problems; }

// Null for a code the element table does not know; the tests skip such records.
const core::ElementType* typeOf(const mac::IcnsRecord& r) { return core::findElementType(r.code); }
// A type code shown as text, '?' for a byte that is not printable.
std::string printable(std::string code) {
  for (char& c : code)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return code;
}
std::string codeOf(const mac::IcnsRecord& r) { return printable(std::string(r.code.begin(), r.code.end())); }

// PNG or JPEG 2000 data in the 16- and 32-pixel elements of one density (not ic11, 16 at 2x).
void icnsCodedSmall(const Examined& file, Found& found) {
  if (!file.icns) return;
  for (const mac::IcnsRecord& r : file.icns->records) {
    const core::ElementType* t = typeOf(r);
    // A readable coded size marks PNG or JPEG 2000 data here; classic pixel data give none and are
    // not reported.
    if (t && t->role == core::ElementRole::Encoded && t->width <= 32 && t->name() != "ic11" &&
        core::codedPictureSize(r.data))
      found.add(codeOf(r));
  }
}

// Encoded elements whose coded picture has a size other than the element type's, each reported as
// its code followed by the size actually found.
void icnsCodedSize(const Examined& file, Found& found) {
  if (!file.icns) return;
  for (const mac::IcnsRecord& r : file.icns->records) {
    const core::ElementType* t = typeOf(r);
    if (!t || t->role != core::ElementRole::Encoded) continue;
    if (const auto size = core::codedPictureSize(r.data); size && (size->width != t->width || size->height != t->height))
      found.add(codeOf(r) + " " + size2(size->width, size->height));
  }
}

// The table of contents against the elements after it: each listed with its record length, in
// file order, the table itself and the header left out.
void icnsToc(const Examined& file, Found& found) {
  if (!file.icns) return;
  const auto& records = file.icns->records;
  const auto toc = std::find_if(records.begin(), records.end(), [](const mac::IcnsRecord& r) { return codeOf(r) == "TOC "; });
  if (toc == records.end()) return;
  std::map<std::string, std::size_t> listed;
  // Each table entry is 8 bytes: a four-character code and a big-endian length that counts the
  // record's own 8-byte header. A trailing partial entry is not read here; the size check below
  // reports it as "TOC ".
  for (std::size_t at = 0; at + 8 <= toc->data.size(); at += 8)
    listed[std::string(toc->data.begin() + static_cast<std::ptrdiff_t>(at), toc->data.begin() + static_cast<std::ptrdiff_t>(at) + 4)] =
        core::readBE32(toc->data.data() + at + 4);
  if (toc->data.size() % 8) found.add("TOC ");
  std::map<std::string, std::size_t> held;
  for (const mac::IcnsRecord& r : records)
    if (&r != &*toc) held[std::string(r.code.begin(), r.code.end())] = r.data.size() + 8;
  // A listed code that is absent or has another length is reported, then every record the table
  // does not list; Found keeps each code once.
  for (const auto& [code, length] : listed)
    if (!held.contains(code) || held[code] != length) found.add(printable(code));
  for (const auto& [code, length] : held)
    if (!listed.contains(code)) found.add(printable(code));
}

// The usual order, as macOS tools and this program write it: the table of contents first, and
// each 8-bit mask right after the 32-bit picture of its size. (iconutil interleaves the classic
// and PNG elements, so their order is left free.)
void icnsOrder(const Examined& file, Found& found) {
  if (!file.icns) return;
  const auto& records = file.icns->records;
  // Only the first record out of order is reported, then the scan stops.
  for (std::size_t i = 0; i < records.size(); ++i) {
    const core::ElementType* t = typeOf(records[i]);
    const core::ElementType* before = i ? typeOf(records[i - 1]) : nullptr;
    const bool tocLate = t && t->name() == "TOC " && i != 0;
    // A mask counts as alone unless the record just before it is a 32-bit colour element whose own
    // mask type is this mask's type.
    const bool maskAlone = t && t->role == core::ElementRole::Mask &&
                           (!before || before->role != core::ElementRole::Colour || before->bits != 32 ||
                            core::maskTypeForPixels(before->pixels()) != t);
    if (tocLate || maskAlone) {
      found.add(codeOf(records[i]));
      return;
    }
  }
}

// Classic colour elements whose mask is not in the file: the 8-bit mask of a 32-bit picture
// (unless its data are coded, PNG, JPEG 2000 or ARGB, which carry their alpha), the 1-bit pair of
// the 4- and 8-bit ones.
void icnsMaskMissing(const Examined& file, Found& found) {
  if (!file.icns) return;
  // Whether any record of the file is of the wanted type.
  const auto holds = [&](const core::ElementType* wanted) {
    return std::any_of(file.icns->records.begin(), file.icns->records.end(),
                       [&](const mac::IcnsRecord& r) { return typeOf(r) == wanted; });
  };
  for (const mac::IcnsRecord& r : file.icns->records) {
    const core::ElementType* t = typeOf(r);
    if (!t || t->role != core::ElementRole::Colour) continue;
    // Data with a coded size, or starting with "ARGB", carry their alpha. That waives the mask
    // only for 32-bit types; 4- and 8-bit elements still need their 1-bit pair.
    const bool coded = core::codedPictureSize(r.data) || (r.data.size() >= 4 && std::equal(r.data.begin(), r.data.begin() + 4, "ARGB"));
    if (t->bits == 32 && coded) continue;
    // When the element table has no matching mask or pair type, the element is not reported.
    const core::ElementType* mask = t->bits == 32 ? core::maskTypeForPixels(t->pixels())
                                                  : core::findElementType(core::ElementRole::Pair, 1, t->width, t->height);
    if (mask && !holds(mask)) found.add(codeOf(r));
  }
}

void icoSizesMissing(const Examined& file, Found& found) {
  // Up to 8 directories lacking sizes are listed; the ninth adds "…" and ends the test.
  constexpr std::size_t kMaxGroups = 8;
  std::size_t groups = 0;
  for (const IconDirectory& d : file.directories) {
    // Cursors and empty directories are skipped.
    if (d.cursor || d.entries.empty()) continue;
    std::string missing;
    // Sizes are matched by widthOf, the data's width when it is readable. Example: a group holding
    // 16, 32, 48 and 256 reports "20, 24, 40, 64".
    for (int size : kNeededIcoSizes)
      if (std::none_of(d.entries.begin(), d.entries.end(), [&](const IconEntry& e) { return widthOf(e) == size; }))
        missing += (missing.empty() ? "" : ", ") + std::to_string(size);
    if (missing.empty()) continue;
    if (++groups > kMaxGroups) {
      found.add("…");
      return;
    }
    found.add(labelled(d, missing));
  }
}

// Runs `test` over every entry of every directory.
template <class Test>
void eachEntry(const Examined& file, Found& found, const Test& test) {
  // A test returns the text to report or nothing; Found drops texts already added, so identical
  // entries in different directories appear once.
  for (const IconDirectory& d : file.directories)
    for (const IconEntry& e : d.entries)
      if (auto text = test(d, e)) found.add(std::move(*text));
}

void icoLargeBitmap(const Examined& file, Found& found) {
  // Bitmap (not PNG) entries 256 pixels wide or wider, reported as size and bit count, e.g.
  // "256×256×32".
  eachEntry(file, found, [](const IconDirectory&, const IconEntry& e) -> std::optional<std::string> {
    const auto p = pictureOf(e.data);
    if (!p || p->png || p->width < 256) return std::nullopt;
    return size2(p->width, p->height) + "×" + std::to_string(p->bits);
  });
}

void icoDirectory(const Examined& file, Found& found) {
  eachEntry(file, found, [](const IconDirectory& d, const IconEntry& e) -> std::optional<std::string> {
    const auto p = pictureOf(e.data);
    if (!p) return std::nullopt;
    // The bit count is compared only for non-PNG icon entries whose directory states one; cursors'
    // are 0 by construction. Example: a directory saying 32×32×8 over 32-bit data gives "32×32×8 →
    // 32×32×32".
    const bool bitsDiffer = !d.cursor && !p->png && e.bitCount != 0 && e.bitCount != p->bits;
    if (e.width == p->width && e.height == p->height && !bitsDiffer) return std::nullopt;
    // Cursors and PNGs are shown without a bit count, since neither side's count is compared for
    // them.
    const auto text = [&](int w, int h, int bits) { return size2(w, h) + (d.cursor || p->png ? "" : "×" + std::to_string(bits)); };
    return text(e.width, e.height, e.bitCount) + " → " + text(p->width, p->height, p->bits);
  });
}

void icoMaskAlpha(const Examined& file, Found& found) {
  eachEntry(file, found, [](const IconDirectory&, const IconEntry& e) -> std::optional<std::string> {
    // maskDisagreesWithAlpha is true only after pictureOf read the data, so p holds a value below.
    if (!maskDisagreesWithAlpha(e.data)) return std::nullopt;
    const auto p = pictureOf(e.data);
    return size2(p->width, p->height);
  });
}

void icoDuplicate(const Examined& file, Found& found) {
  for (const IconDirectory& d : file.directories) {
    std::set<std::array<int, 3>> seen;
    for (const IconEntry& e : d.entries) {
      const auto p = pictureOf(e.data);
      // Entries are keyed by the data's size and bits when readable, else by the directory's; each
      // later entry with a key already seen in the same directory is reported.
      const std::array<int, 3> key = p ? std::array{p->width, p->height, p->bits} : std::array{e.width, e.height, e.bitCount};
      if (seen.insert(key).second) continue;
      found.add(labelled(d, size2(key[0], key[1]) + "×" + std::to_string(key[2])));
    }
  }
}

// PNG entries narrower than 256 pixels.
void icoSmallPng(const Examined& file, Found& found) {
  eachEntry(file, found, [](const IconDirectory&, const IconEntry& e) -> std::optional<std::string> {
    const auto p = pictureOf(e.data);
    if (!p || !p->png || p->width >= 256) return std::nullopt;
    return size2(p->width, p->height);
  });
}

// Reports a file's own directory (an executable's groups are not files) whose every entry is PNG.
// For an .ico itself the label is empty, so the finding's detail is empty.
void icoAllPng(const Examined& file, Found& found) {
  for (const IconDirectory& d : file.directories)
    if (d.file && !d.entries.empty() &&
        std::all_of(d.entries.begin(), d.entries.end(), [](const IconEntry& e) { return core::isPng(e.data); }))
      found.add(d.label);
}

// Hotspots at or beyond the picture's width or height, with the size taken from the data when
// readable; Xcursor images are checked against their decoded pictures.
void cursorHotspot(const Examined& file, Found& found) {
  const auto outside = [&](int w, int h, int x, int y) {
    found.add(size2(w, h) + " @ " + std::to_string(x) + "," + std::to_string(y));
  };
  for (const IconDirectory& d : file.directories)
    for (const IconEntry& e : d.entries) {
      if (!e.hotspot) continue;
      const auto p = pictureOf(e.data);
      const int w = p ? p->width : e.width, h = p ? p->height : e.height;
      if ((*e.hotspot)[0] >= w || (*e.hotspot)[1] >= h) outside(w, h, (*e.hotspot)[0], (*e.hotspot)[1]);
    }
  for (const CursorImage& c : file.xcursor)
    if (c.hotX >= c.picture.width() || c.hotY >= c.picture.height())
      outside(c.picture.width(), c.picture.height(), c.hotX, c.hotY);
}

using S = Severity;
namespace m = core::msg;
// The findings come out in this table's order, so reader damage comes first.
constexpr DoctorRule kRules[] = {
    {"damaged", S::Damaged, m::kDoctorDamaged, m::kDoctorDamagedMend, readerProblems},
    {"icns-coded-small", S::ShowsWrong, m::kDoctorCodedSmall, m::kDoctorCodedSmallMend, icnsCodedSmall},
    {"icns-coded-size", S::ShowsWrong, m::kDoctorCodedSize, m::kDoctorCodedSizeMend, icnsCodedSize},
    {"icns-toc", S::ShowsWrong, m::kDoctorToc, m::kDoctorTocMend, icnsToc},
    {"icns-mask-missing", S::ShowsWrong, m::kDoctorMaskMissing, m::kDoctorMaskMissingMend, icnsMaskMissing},
    {"icns-order", S::Advice, m::kDoctorOrder, m::kDoctorOrderMend, icnsOrder},
    {"ico-directory", S::ShowsWrong, m::kDoctorDirectory, m::kDoctorDirectoryMend, icoDirectory},
    {"ico-mask-alpha", S::ShowsWrong, m::kDoctorMaskAlpha, m::kDoctorMaskAlphaMend, icoMaskAlpha},
    {"ico-all-png", S::ShowsWrong, m::kDoctorAllPng, m::kDoctorAllPngMend, icoAllPng},
    {"cursor-hotspot", S::ShowsWrong, m::kDoctorHotspot, m::kDoctorHotspotMend, cursorHotspot},
    {"ico-large-bitmap", S::Wasteful, m::kDoctorLargeBitmap, m::kDoctorLargeBitmapMend, icoLargeBitmap},
    {"ico-duplicate", S::Wasteful, m::kDoctorDuplicate, m::kDoctorDuplicateMend, icoDuplicate},
    {"ico-sizes-missing", S::Advice, m::kDoctorSizesMissing, m::kDoctorSizesMissingMend, icoSizesMissing},
    {"ico-small-png", S::Advice, m::kDoctorSmallPng, m::kDoctorSmallPngMend, icoSmallPng},
};

// In a .cur directory the planes and bit-count fields hold the hotspot, so for cursors they become
// the hotspot and the bit count is set to 0 (unknown).
IconDirectory directoryOf(core::Bytes file, std::string label) {
  const win::IcoDirectory listed = win::listIcoEntries(file);
  IconDirectory d{std::move(label), listed.cursor, true, {}};
  for (const win::IcoDirectoryEntry& e : listed.entries) {
    IconEntry entry{e.width, e.height, listed.cursor ? 0 : e.bitCount, std::nullopt, e.data};
    if (listed.cursor) entry.hotspot = std::array{e.planes, e.bitCount};
    d.entries.push_back(entry);
  }
  return d;
}

// The icon groups of an executable, each entry with the icon image its number names.
void listGroups(Examined& out, core::Bytes file) {
  // Cursor groups are skipped. Group entries name icon resources by id; an entry whose id matches
  // no icon image is dropped.
  const std::vector<win::IconGroup> groups = win::listIconGroups(file);
  if (groups.empty()) return;
  constexpr std::uint32_t kIcons[] = {win::kResourceIcon};
  const std::vector<win::PeResource> images = win::readPeResourcesOfTypes(file, kIcons);
  for (const win::IconGroup& g : groups) {
    if (g.cursor) continue;
    // Groups are marked as not files, so icoAllPng leaves them out.
    IconDirectory d{"group " + win::groupName(g), false, false, {}};
    for (const win::IconGroupEntry& e : g.entries) {
      const auto image = std::find_if(images.begin(), images.end(), [&](const win::PeResource& r) { return r.id == e.iconId; });
      if (image != images.end()) d.entries.push_back({e.width, e.height, e.bitCount, std::nullopt, image->data});
    }
    out.directories.push_back(std::move(d));
  }
}

// Each rule gets a fresh Found. A rule with neither items nor reader messages adds no finding, and
// items are joined with "; " into the detail.
std::vector<Finding> findingsOf(const Examined& examined) {
  std::vector<Finding> findings;
  for (const DoctorRule& rule : kRules) {
    Found found;
    rule.test(examined, found);
    if (found.items.empty() && found.readerMessages.empty()) continue;
    std::string detail;
    for (const std::string& item : found.items) detail += (detail.empty() ? "" : "; ") + item;
    findings.push_back({rule.name, rule.severity, rule.message, rule.mend, std::move(detail), std::move(found.readerMessages)});
  }
  return findings;
}

// Keeps the damaged-file message and every error-kind message of the decoding; warnings and
// information are left out of the findings.
void keepProblems(Examined& examined, const core::DecodedFamily& reading) {
  for (const core::DecodedMessage& m : reading.messages)
    if (m.id == core::msg::kDamagedFile || core::messageKind(m.id) == core::MessageKind::Error)
      examined.problems.push_back(m);
}

}  // namespace

std::span<const DoctorRule> doctorRules() { return kRules; }

// Adds an item the first time its text is seen; the set makes that check a lookup rather than a
// scan of items.
void Found::add(std::string item) {
  if (known_.insert(item).second) items.push_back(std::move(item));
}

std::vector<Finding> checkIconBytes(core::Bytes bytes, std::string_view path) {
  Examined examined;
  keepProblems(examined, decodeIconFile(bytes, path));
  // The sniffed kind of the content wins; the extension decides only when the bytes are not
  // recognised.
  switch (sniffKind(bytes, bytes.size()) != kUnknown ? sniffKind(bytes, bytes.size()) : extensionKind(path)) {
    case kIcns: examined.icns = mac::listIcnsRecords(bytes); break;
    case kIco:
    case kCursor:
      // Without a valid header no directory is listed, and only the reader messages can report the
      // file.
      if (win::hasIcoHeader(bytes)) examined.directories.push_back(directoryOf(bytes, ""));
      break;
    case kAnimatedCursor: {
      const win::AnimatedCursor ani = win::readAnimatedCursor(bytes);
      for (std::size_t i = 0; i < ani.frames.size(); ++i) {
        examined.directories.push_back(directoryOf(ani.frames[i], "frame " + std::to_string(i + 1)));
        // Every .ani frame is marked a cursor whatever its own header says, so icon-only rules
        // such as icoSizesMissing skip it; its hotspots come only from frames whose header says
        // cursor.
        examined.directories.back().cursor = true;
      }
      break;
    }
    case kExecutable: listGroups(examined, bytes); break;
    case kXcursor: examined.xcursor = readXcursorImages(bytes).images; break;
    default: break;
  }
  return findingsOf(examined);
}

// A path that cannot be read as bytes, such as a folder, goes only through readIconFile, so only
// its reader messages can produce a finding.
std::vector<Finding> checkIconFile(const std::string& path) {
  const auto bytes = core::readFileBytes(path);
  if (bytes) return checkIconBytes(*bytes, path);
  Examined examined;  // a folder (an .iconset, a layered icon) or a file that cannot be read
  keepProblems(examined, readIconFile(path));
  return findingsOf(examined);
}

// Compares by Severity's declaration order, which rises with gravity.
std::optional<Severity> worstSeverity(std::span<const Finding> findings) {
  std::optional<Severity> worst;
  for (const Finding& f : findings)
    if (!worst || f.severity > *worst) worst = f.severity;
  return worst;
}

std::string_view severityName(Severity severity) {
  switch (severity) {
    case Severity::Damaged: return "damaged";
    case Severity::ShowsWrong: return "shows-wrong";
    case Severity::Wasteful: return "wasteful";
    case Severity::Advice: break;
  }
  return "advice";
}

// Indexed by the enum's value, so kTexts must follow Severity's order: Advice, Wasteful,
// ShowsWrong, Damaged.
std::string severityText(Severity severity, core::Language language) {
  constexpr int kTexts[] = {core::msg::kDoctorAdvice, core::msg::kDoctorWasteful, core::msg::kDoctorShowsWrong,
                            core::msg::kDoctorDamagedSeverity};
  return core::loadLocalString(kTexts[static_cast<int>(severity)], language);
}

std::string findingText(const Finding& finding, core::Language language) {
  std::string detail = finding.detail;
  // Reader messages are formatted in the language, their newlines turned into spaces, and appended
  // to the detail, which fills %1 of the finding's sentence.
  for (const core::DecodedMessage& m : finding.readerMessages) {
    std::string text = core::formatMessage(core::loadLocalString(m.id, language), m.argument, m.second);
    std::replace(text.begin(), text.end(), '\n', ' ');
    detail += (detail.empty() ? "" : " ") + text;
  }
  return core::formatMessage(core::loadLocalString(finding.message, language), detail);
}

std::string mendText(const Finding& finding, core::Language language) {
  return core::loadLocalString(finding.mend, language);
}

std::string doctorReport(const std::string& path, std::span<const Finding> findings, core::Language language) {
  // A file without findings gets the single clean sentence, with the path filled in.
  if (findings.empty()) return core::formatMessage(core::loadLocalString(core::msg::kDoctorReportClean, language), path);
  std::string text = core::formatMessage(core::loadLocalString(core::msg::kDoctorReport, language), path);
  // Each finding adds a paragraph: a bullet line with its severity and sentence, then a line with
  // its mending.
  for (const Finding& f : findings)
    text += "\n\n• " +
            core::formatMessage(core::loadLocalString(core::msg::kDoctorSeverityLine, language), severityText(f.severity, language),
                                findingText(f, language)) +
            "\n" +
            core::formatMessage(core::loadLocalString(core::msg::kDoctorMendLabel, language), mendText(f, language));
  return text;
}

core::MessageKind doctorReportKind(std::span<const Finding> findings) {
  const auto worst = worstSeverity(findings);
  // An empty list gives no severity, which equals neither case, so it maps to Information, as do
  // Wasteful and Advice.
  if (worst == Severity::Damaged) return core::MessageKind::Error;
  if (worst == Severity::ShowsWrong) return core::MessageKind::Warning;
  return core::MessageKind::Information;
}

}  // namespace vexilo::formats
