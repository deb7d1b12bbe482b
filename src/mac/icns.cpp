#include "mac/icns.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/coded_picture_size.h"
#include "core/element_types.h"
#include "core/mask_alpha.h"
#include "core/messages.h"
#include "core/parallel.h"
#include "codecs/png_codec.h"
#include "imageops/resize.h"
#include "mac/icon_elements.h"

namespace vexilo::mac {

namespace {

using core::SlotId;

constexpr std::size_t kHeaderBytes = 8;
// The element holding the dark appearance's family, and the template's.
constexpr std::string_view kDarkCode = "\xFD\xD9\x2F\xA8";
constexpr std::string_view kTemplateCode = "sbtp";

void readNested(core::DecodedFamily& family, const core::ElementType& type, core::Bytes data,
                std::vector<std::string>& unknown);

// At most `count` bytes of `bytes` from `offset` on (none when the offset lies beyond).
core::Bytes slice(core::Bytes bytes, std::size_t offset, std::size_t count) {
  if (offset >= bytes.size()) return {};
  return bytes.subspan(offset, std::min(count, bytes.size() - offset));
}

// The mask slot beside a colour slot, if it has one.
std::optional<SlotId> maskOf(SlotId colour) {
  const SlotId partner = core::slotInfo(colour).partner;
  if (partner == colour) return std::nullopt;
  return partner;
}

// Square sizes that have a 32-bit element.
bool hasElement32(int size) {
  return core::findElementType(core::ElementRole::Colour, 32, size, size) != nullptr;
}

// Pairs 32-bit pictures with their masks for one reading. A mask right after its picture is
// taken from there; any other is searched for from the start of the range, which gives the same
// answer every time: it is searched once for each mask type, so that a file of many small
// 32-bit elements costs one search per mask type rather than one per element.
class MaskPairing {
 public:
  explicit MaskPairing(core::Bytes range) : range_(range) {}

  // Puts the mask into the pixels' alpha; false when the mask found lacks some of its bytes.
  bool apply(std::size_t next, std::span<std::uint8_t> pixels, std::size_t n) {
    // Looking only at the bytes after the picture tells whether its mask follows it.
    const core::Bytes after = slice(range_, next, kHeaderBytes + n);
    core::Bytes mask = findElementMask(after, 0, n);
    const bool adjacent = !mask.empty() && mask.data() == after.data() + kHeaderBytes;
    if (!adjacent) {
      auto& searched = searched_[n];
      if (!searched) searched = findElementMask(range_, range_.size(), n);
      mask = *searched;
    }
    if (!mask.empty() && mask.size() < n) return false;
    for (std::size_t i = 0; i < mask.size() && i < pixels.size() / 4; ++i) pixels[i * 4 + 3] = mask[i];
    return true;
  }

 private:
  core::Bytes range_;
  std::map<std::size_t, std::optional<core::Bytes>> searched_;
};

// A type code as text, or in hexadecimal when a byte of it is not printable.
std::string typeName(core::Bytes code) {
  if (std::all_of(code.begin(), code.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(code.begin(), code.end());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (std::uint8_t c : code) out += {kHex[c >> 4], kHex[c & 15]};
  return out;
}

// Whether `data` is a PNG or JPEG 2000 picture that the depth rule would throw away unseen: an
// earlier element of this reading already gave a 32-bit picture to the slot of its size, which
// keeps the first of equal depths, and no pasteboard takes pictures of its width. Decoding it
// (ic13 after ic08, ic14 after ic10, each hundreds of milliseconds at 1024 pixels) is skipped.
bool keptAlready(const core::DecodedFamily& family, core::Bytes data) {
  const auto size = core::codedPictureSize(data);
  if (!size || core::widthClassOf(size->width)) return false;
  const auto slot = core::colourSlotOf(size->width, size->height);
  return slot && std::any_of(family.pictures.begin(), family.pictures.end(), [&](const core::DecodedPicture& p) {
           return p.slot == slot && p.bitmap.format() == core::PixelFormat::Bits32;
         });
}

}  // namespace

// An "icns" header met anywhere (an icns resource starts with one) is passed over: its length
// field is not used, except that the family is damaged when the first one claims more bytes than
// the range holds. Damaged files are read as far as they make sense, and marked damaged:
// - a length field below 8 (0 included), or fewer than 8 bytes left for a header, ends the
//   reading; what was read before stays;
// - an element running past the end of the range gives no picture and ends the reading;
// - an element whose coded data end early, whose picture does not decode, or whose 8-bit mask
//   is cut short gives no picture; the reading goes on after it;
// - data longer than an element's pictures need are cut to what they need (8-bit masks to
//   their pixel count, raw 32-bit data to four bytes a pixel), so no element is too large.
namespace {

// The elements of one family; `nested` for the family inside a nested element, whose own nested
// elements are passed over. The unknown types go to `unknown`, each once, in file order.
core::DecodedFamily readElements(core::Bytes range, bool nested, std::vector<std::string>& unknown) {
  core::DecodedFamily family;
  MaskPairing masks(range);
  std::size_t pos = 0;
  if (core::inRange(range.size(), 0, kHeaderBytes) && std::equal(range.begin(), range.begin() + 4, "icns") &&
      core::readBE32(range.data() + 4) > range.size())
    family.damaged = true;
  while (core::inRange(range.size(), pos, kHeaderBytes)) {
    const core::Bytes code = range.subspan(pos, 4);
    const std::uint32_t recordLength = core::readBE32(range.data() + pos + 4);
    const core::ElementType* type = core::findElementType(code);
    if (type && type->role == core::ElementRole::Container) {
      pos += kHeaderBytes;
      continue;
    }
    if (recordLength < kHeaderBytes) break;

    const std::size_t dataStart = pos + kHeaderBytes;
    const std::size_t declared = recordLength - kHeaderBytes;
    if (declared > range.size() - dataStart) break;  // runs past the end
    const std::size_t next = dataStart + declared;
    const core::Bytes data = range.subspan(dataStart, declared);

    if (!type) {
      const std::string name = typeName(code);
      if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.push_back(name);
    } else if (type->role == core::ElementRole::Ignored) {
    } else if (type->role == core::ElementRole::Nested) {
      if (!nested) readNested(family, *type, data, unknown);
    } else if (type->bits == 32) {
      bool whole = true;
      if (data.empty()) {
        whole = false;
      } else if (keptAlready(family, data)) {
      } else if (auto encoded = decodeEncodedPicture(data, type->width); encoded.picture) {
        offerDecodedPicture(family, std::move(*encoded.picture), std::move(encoded.profile));
      } else if (encoded.damaged) {
        whole = false;
      } else if (const core::ElementType* classic = classicType(*type)) {
        Pixels32 decoded = decodeElement32(*classic, data, declared);
        if (decoded.complete && masks.apply(next, decoded.pixels, classic->pixels()))
          family.offer(classic->image, elementBitmap(decoded.pixels, classic->width, classic->height, 32));
        else
          whole = false;
      }
      if (!whole) family.damaged = true;
    } else {
      decodeFamilyElement(family, *type, data);
    }
    pos = next;
  }
  if (pos < range.size()) family.damaged = true;  // a broken header or an element cut short
  return family;
}

// A nested family read whole: the dark appearance's pictures, or the template's, whose element
// is also kept as it is. Damage inside it is the outer family's.
void readNested(core::DecodedFamily& family, const core::ElementType& type, core::Bytes data,
                std::vector<std::string>& unknown) {
  const bool dark = type.name() == kDarkCode;
  core::DecodedFamily inner = readElements(data, true, unknown);
  for (core::DecodedPicture& p : inner.pictures)
    p.appearance = dark ? core::Appearance::Dark : core::Appearance::Template;
  if (!dark) family.templateElement = std::make_shared<const core::ByteBuffer>(data.begin(), data.end());
  family.append(std::move(inner));
}

}  // namespace

IcnsRecords listIcnsRecords(core::Bytes range) {
  IcnsRecords out;
  std::size_t pos = 0;
  while (core::inRange(range.size(), pos, kHeaderBytes)) {
    const core::Bytes code = range.subspan(pos, 4);
    const std::uint32_t length = core::readBE32(range.data() + pos + 4);
    if (std::equal(code.begin(), code.end(), "icns")) {
      pos += kHeaderBytes;
      continue;
    }
    if (length < kHeaderBytes || length - kHeaderBytes > range.size() - pos - kHeaderBytes) break;
    out.records.push_back({code, range.subspan(pos + kHeaderBytes, length - kHeaderBytes)});
    pos += length;
  }
  out.whole = pos == range.size();
  return out;
}

core::DecodedFamily decodeIcns(core::Bytes range) {
  std::vector<std::string> unknown;  // the unknown types, each once, in file order
  core::DecodedFamily family = readElements(range, false, unknown);
  if (!unknown.empty()) {
    std::string names = unknown.front();
    for (std::size_t i = 1; i < unknown.size(); ++i) names += ", " + unknown[i];
    family.say(core::msg::kUnknownResource, names);
  }
  return family;
}

namespace {

// The element a large slot is written as: ic08, ic09 or ic10, holding a PNG file.
const core::ElementType* largeElementOf(SlotId slot) {
  switch (slot) {
    case SlotId::ic256: return core::findElementType("ic08");
    case SlotId::ic512: return core::findElementType("ic09");
    case SlotId::ic1024: return core::findElementType("ic10");
    default: return nullptr;
  }
}

void appendRecord(core::ByteBuffer& out, std::string_view code, core::Bytes data) {
  out.insert(out.end(), code.begin(), code.end());
  core::appendBE32(out, static_cast<std::uint32_t>(data.size() + kHeaderBytes));
  out.insert(out.end(), data.begin(), data.end());
}

void appendPngRecord(core::ByteBuffer& out, std::string_view code, const std::optional<core::ByteBuffer>& png) {
  if (png) appendRecord(out, code, *png);
}

void writeLargeElement(const core::IconSet& board, core::ByteBuffer& out, SlotId slot) {
  appendPngRecord(out, largeElementOf(slot)->name(), core::encodeShownPng(board.controlPicture32(slot)));
}

// A PNG element of the family: its type and the picture it will hold.
struct PngElement {
  std::string_view code;
  core::Bitmap picture;
};

// The family's PNG elements in order: ic08, ic09 and ic10 from the large slots, then the
// double-density ones: ic11 (16@2x) is ic32's picture, ic12 (32@2x) the smallest larger square
// picture reduced to 64 pixels, ic13 (128@2x) and ic14 (256@2x) the 256 and 512 slots'.
std::vector<PngElement> pngElementsOf(const core::IconSet& board) {
  std::vector<PngElement> elements;
  for (SlotId large : core::kLargeSlots)
    if (board.slot(large).filled()) elements.push_back({largeElementOf(large)->name(), board.controlPicture32(large)});
  const auto filled = [&](SlotId id) { return board.slot(id).holdsPicture(); };
  // Their masks as the 32-bit elements before them read them.
  const auto shown = [&](SlotId id) { return core::pictureWithMaskAlpha(board, id, true); };
  if (filled(SlotId::ic32)) elements.push_back({"ic11", shown(SlotId::ic32)});
  for (auto id = core::kSquareColourSlots.rbegin(); id != core::kSquareColourSlots.rend(); ++id)
    if (core::controlSize(*id).width > 64 && filled(*id)) {
      const imageops::PictureSize size{64, 64};
      elements.push_back({"ic12", imageops::resizeLanczos(shown(*id), {&size, 1}).front()});
      break;
    }
  if (filled(SlotId::ic256)) elements.push_back({"ic13", shown(SlotId::ic256)});
  if (filled(SlotId::ic512)) elements.push_back({"ic14", shown(SlotId::ic512)});
  return elements;
}

// The family's 32-bit elements; the 128 pair takes its mask from the colour picture's alpha.
struct Size32 {
  int pixels;
  SlotId colour;
  std::optional<SlotId> mask;
};
constexpr std::array<Size32, 4> kSizes = {{{16, SlotId::ic16, SlotId::im16},
                                           {32, SlotId::ic32, SlotId::im32},
                                           {48, SlotId::ic48, SlotId::im48},
                                           {128, SlotId::ic128, std::nullopt}}};

// The table of contents modern readers look for first: "TOC ", its length, then the type and
// length of every element record that follows, in their order.
void appendToc(core::ByteBuffer& out, core::Bytes records) {
  core::ByteBuffer toc = {'T', 'O', 'C', ' ', 0, 0, 0, 0};
  for (std::size_t at = 0; at + kHeaderBytes <= records.size();) {
    const std::uint32_t length = core::readBE32(records.data() + at + 4);
    if (length < kHeaderBytes) break;
    toc.insert(toc.end(), records.begin() + at, records.begin() + at + kHeaderBytes);
    at += length;
  }
  core::writeBE32(toc.data() + 4, static_cast<std::uint32_t>(toc.size()));
  out.insert(out.end(), toc.begin(), toc.end());
}

}  // namespace

core::ByteBuffer writeIcnsFamily(const core::IconSet& board) {
  core::ByteBuffer records;
  for (const Size32& s : kSizes)
    if (board.slot(s.colour).filled()) writeElement32(board, records, s.colour, s.pixels, s.mask);
  // The PNG elements, the slow part, are encoded side by side.
  // ic13 and ic14 hold the pictures of ic08 and ic09 again: each picture is encoded once.
  const std::vector<PngElement> elements = pngElementsOf(board);
  std::vector<std::size_t> first(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i)
    first[i] = static_cast<std::size_t>(
        std::find_if(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(i),
                     [&](const PngElement& e) { return e.picture == elements[i].picture; }) -
        elements.begin());
  std::vector<std::optional<core::ByteBuffer>> pngs(elements.size());
  core::parallelFor(pngs.size(), core::hardwareThreads(), [&](std::size_t i) {
    if (first[i] == i) pngs[i] = core::encodeShownPng(elements[i].picture);
  });
  for (std::size_t i = 0; i < pngs.size(); ++i) appendPngRecord(records, elements[i].code, pngs[first[i]]);
  // The template as it was read, then the dark appearance: a whole icns family of its own.
  if (const auto& kept = board.keptTemplate()) appendRecord(records, kTemplateCode, *kept);
  if (const core::IconSet* dark = board.dark())
    if (core::ByteBuffer family = writeIcnsFamily(*dark); family.size() > kHeaderBytes)
      appendRecord(records, kDarkCode, family);
  core::ByteBuffer out = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  if (!records.empty()) appendToc(out, records);
  out.insert(out.end(), records.begin(), records.end());
  core::writeBE32(out.data() + 4, static_cast<std::uint32_t>(out.size()));
  return out;
}

bool hasIcnsSize(core::SlotId slot) {
  return largeElementOf(slot) != nullptr || hasElement32(core::controlSize(slot).width);
}

std::optional<core::ByteBuffer> writeSlotIcns(const core::IconSet& board, core::SlotId slot) {
  const int size = core::controlSize(slot).width;
  const bool large = largeElementOf(slot) != nullptr;
  if (!hasIcnsSize(slot)) return std::nullopt;
  core::ByteBuffer out = {'i', 'c', 'n', 's', 0, 0, 0, 0};
  if (large)
    writeLargeElement(board, out, slot);
  else
    writeElement32(board, out, slot, size, maskOf(slot));
  core::writeBE32(out.data() + 4, static_cast<std::uint32_t>(out.size()));
  return out;
}

void prepareIcnsFamily(core::IconSet& board) {
  for (const Size32& s : kSizes)
    if (board.slot(s.colour).filled()) prepareElement32(board, s.colour, s.mask, s.pixels);
  if (board.dark()) prepareIcnsFamily(board.editDark());
}

void prepareSlotIcns(core::IconSet& board, core::SlotId slot) {
  if (hasIcnsSize(slot) && !largeElementOf(slot)) prepareElement32(board, slot, maskOf(slot), core::controlSize(slot).width);
}

}  // namespace vexilo::mac
