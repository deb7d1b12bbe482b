// The Macintosh readers as functions from bytes to a decoded family: every corpus file against
// the independent decodes under expected/, envelope headers, and damaged data made by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "codecs/coded_picture_size.h"
#include "codecs/jpeg2000_codec.h"
#include "core/element_types.h"
#include "codecs/png_codec.h"
#include "mac/binhex.h"
#include "mac/channel_rle.h"
#include "mac/envelopes.h"
#include "mac/icns.h"
#include "mac/icon_elements.h"
#include "mac/resource_compression.h"
#include "mac/resource_fork.h"
#include "mac/save_commands.h"
#include "support/icns_builder.h"
#include "support/oracle.h"
#include "support/pictures.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"

using namespace vexilo;
using namespace vexilo::test;
using core::Bgra;
using core::ByteBuffer;
using core::DecodedFamily;
using core::ElementRole;
using core::SlotId;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> slotsOf(const DecodedFamily& family) {
  std::vector<std::string> out;
  for (const auto& p : family.pictures) out.emplace_back(p.slot ? core::slotName(*p.slot) : "-");
  return out;
}

// Compares every decoded picture with the references under `refDir` (named "..._<w>x<h>x<depth>"
// by libicns): one of its size and depth must match, masks as libicns' alpha (grey levels, or
// for 1 bit black where opaque), 1-, 4- and 8-bit images by colour, 32-bit ones by colour and
// (when `alpha`) alpha. Returns how many references were met; with `everyMet`, each must be.
int expectFromReferences(const DecodedFamily& family, const fs::path& refDir, const std::string& what,
                         bool everyMet, bool alpha = true, bool modern = false, bool cursors = false) {
  std::vector<std::pair<std::string, RgbaImage>> refs;
  for (const auto& path : fs::recursive_directory_iterator(refDir)) {
    const std::string name = path.path().stem().string();
    if (path.path().extension() == ".png") refs.emplace_back(name.substr(name.rfind('_') + 1), *decodeWithPillow(path.path()));
  }
  auto asMask = [](RgbaImage image, bool oneBit) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
      image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = oneBit ? (image.rgba[i + 3] ? 0 : 255) : image.rgba[i + 3],
      image.rgba[i + 3] = 255;
    return image;
  };
  std::vector<bool> met(refs.size());
  for (std::size_t i = 0; i < family.pictures.size(); ++i) {
    const auto& p = family.pictures[i];
    const bool mask = p.slot && (*p.slot == SlotId::imNB || core::slotInfo(*p.slot).kind == core::SlotKind::Mask);
    const int bits = core::bitsPerPixel(p.bitmap.format());
    const std::string key = std::to_string(p.bitmap.width()) + "x" + std::to_string(p.bitmap.height()) + "x" +
                            std::to_string(mask && bits == 8 ? 32 : bits);
    bool found = false, sized = false;
    for (std::size_t r = 0; r < refs.size(); ++r) {
      sized |= refs[r].first == key;
      if (refs[r].first == key && (mask ? sameRgba(p.bitmap, asMask(refs[r].second, bits == 1))
                                        : sameRgba(p.bitmap, refs[r].second, alpha && bits == 32)))
        found = met[r] = true;
    }
    // libicns gives no picture for an 8-bit mask without its 32-bit element, nor for a cursor.
    EXPECT_TRUE(found || (mask && bits == 8 && !sized) || (modern && bits >= 8) || (cursors && key == "16x16x1"))
        << what << " picture " << i << " " << key;
  }
  for (std::size_t r = 0; r < refs.size(); ++r) EXPECT_TRUE(met[r] || !everyMet) << what << " " << refs[r].first;
  return static_cast<int>(std::count(met.begin(), met.end(), true));
}

}  // namespace

// Every icns file and fork: each libicns reference is met (those of the Installer's compressed
// icl4/icl8 resources too), each Pillow one (of PNG, JPEG 2000 or classic elements,
// "<w>x<h>@<scale>x_<px>px.png") is among the pictures, in the slot of its size; the size a coded
// element's header gives, even cut, is its decode's. Then the raw element files.
TEST(DecodeCorpus, IcnsForksAndRawElementsMatchLibicnsAndPillow) {
  VEXILO_REQUIRE_SHARED();
  VEXILO_REQUIRE_PILLOW();
  const fs::path corpus = sharedDir() / "corpus", expected = corpus / "expected";
  int met = 0, modernMet = 0, coded = 0;
  for (const std::string folder : {"icns", "rsrc"})
    for (const auto& entry : fs::recursive_directory_iterator(corpus / folder)) {
      if (!entry.is_regular_file()) continue;
      const fs::path rel = fs::relative(entry.path(), corpus / folder);
      const std::string stem = (rel.has_parent_path() ? rel.parent_path().string() + "__" : "") + rel.stem().string();
      const bool icns = folder == "icns";
      const ByteBuffer bytes = readFile(entry.path());
      constexpr std::string_view kCurs = "CURS";
      const DecodedFamily family = icns ? mac::decodeIcns(bytes) : mac::decodeResourceFork(bytes);
      const fs::path refDir = expected / folder / stem / (icns ? "libicns" : ""), pillowDir = expected / folder / stem / "pillow";
      // Known elements give no message, unknown ones one for the file.
      const bool modern = fs::is_directory(pillowDir);
      for (const auto& m : family.messages) EXPECT_TRUE(icns && m.id == 6406 && !modern) << stem;
      if (fs::is_directory(refDir))
        met += expectFromReferences(family, refDir, stem, !icns, true, modern,
                                    std::search(bytes.begin(), bytes.end(), kCurs.begin(), kCurs.end()) != bytes.end());
      for (const auto& ref : modern ? fs::directory_iterator(pillowDir) : fs::directory_iterator()) {
        const std::string name = ref.path().stem().string();
        const int px = std::stoi(name.substr(name.rfind('_') + 1));
        const auto theirs = decodeWithPillow(ref.path());
        ASSERT_TRUE(theirs) << ref.path();
        // Pillow leaves a colour profile as it is: a picture converted from one (other than sRGB's,
        // which changes nothing) keeps its alpha.
        const auto sameAlpha = [&](const core::Bitmap& b) {
          for (int i = 0; i < px * px; ++i)
            if (b.pixel(i % px, i / px).alpha != theirs->at(i % px, i / px)[3]) return false;
          return true;
        };
        const bool found = std::any_of(family.pictures.begin(), family.pictures.end(), [&](const auto& p) {
          return p.bitmap.width() == px && p.bitmap.format() == core::PixelFormat::Bits32 && p.slot == core::colourSlotOf(px, px) &&
                 (sameRgba(p.bitmap, *theirs) || (!p.profile.empty() && !p.profile.starts_with("sRGB") && sameAlpha(p.bitmap)));
        });
        EXPECT_TRUE(found) << stem << " " << name;
        modernMet += found;
      }
      for (std::size_t pos = 8; icns && core::inRange(bytes.size(), pos, 8);) {
        const std::size_t length = core::readBE32(bytes.data() + pos + 4);
        if (length < 8 || !core::inRange(bytes.size(), pos, length)) break;
        const core::Bytes data = core::Bytes(bytes).subspan(pos + 8, length - 8);
        pos += length;
        const auto picture = core::isPng(data) ? core::decodePng(data) : core::decodeJpeg2000(data);
        if (!picture) continue;
        const auto size = core::codedPictureSize(data);
        ASSERT_TRUE(size && size->width == picture->width() && size->height == picture->height()) << stem;
        ++coded;
        for (std::size_t cut = 0; cut < std::min<std::size_t>(data.size(), 200); cut += 3) {
          const auto partial = core::codedPictureSize(data.first(cut));
          EXPECT_TRUE(!partial || (partial->width == size->width && partial->height == size->height)) << stem;
        }
      }
    }
  EXPECT_GT(met, 80);
  EXPECT_GE(modernMet, 40);
  EXPECT_GE(coded, 15);  // PNG and JP2 elements alike
  // Raw element files; a raw 32-bit one carries no mask: its colours only.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus / "raw")) {
    if (!entry.is_regular_file()) continue;
    const std::string stem = entry.path().stem().string();
    const core::ElementType* type = core::findElementType(entry.path().extension().string().substr(1));
    ASSERT_TRUE(type) << entry.path();
    fs::path refDir = expected / "icns" / stem / "libicns";
    if (stem.starts_with("apple1991_")) {  // cut from a fork: its folder and resource id
      const auto id = stem.rfind("_id");
      const std::string fork = stem.substr(10, id - 10);
      refDir = expected / "rsrc" / ("apple1991_" + (fork == "SerialPortArbitrator" ? "Serial_Port_Arbitrator" : fork)) / stem.substr(id + 1);
    } else if (stem == "icnscvt_sample") {  // a 32-bit element and its mask, decoded together
      refDir = expected / "raw" / (stem + "_" + std::string(core::findElementType(ElementRole::Colour, 32, type->width, type->height)->name()) +
                                   "+" + std::string(core::maskTypeForPixels(type->pixels())->name()));
    }
    const DecodedFamily family = mac::decodeRawElement(*type, readFile(entry.path()));
    const std::string colour(core::slotName(*core::colourSlotOf(type->width, type->height)));
    const std::string mask(core::slotName(*core::maskSlotOf(type->width, type->height)));
    EXPECT_EQ(slotsOf(family), (type->role == ElementRole::Pair ? std::vector{colour, mask}
                                    : std::vector{type->role == ElementRole::Mask ? mask : colour})) << stem;
    EXPECT_GE(expectFromReferences(family, refDir, stem, false, false), 1) << stem;
    ++files;
  }
  EXPECT_EQ(files, 23);
}

// What the data of an element hold, not its type, says how it is read; 32-bit data are coded or
// raw by their declared length.
TEST(DecodeIcns, EncodedPayloadsByTheirBytes) {
  const core::Bitmap picture = pattern(16);
  // ARGB: the alpha, red, green and blue planes, each run-length coded.
  ByteBuffer argb = {'A', 'R', 'G', 'B'};
  for (int channel : {3, 2, 1, 0}) {
    ByteBuffer plane;
    for (std::size_t i = 0; i < 256; ++i) plane.push_back(picture.data()[i * 4 + channel]);
    mac::packChannel(plane, argb);
  }
  const ByteBuffer png = *core::encodePng(picture);
  for (const char* code : {"ic04", "is32", "icp4"})
    for (const ByteBuffer* data : std::initializer_list<const ByteBuffer*>{&argb, &png}) {
      const DecodedFamily family = mac::decodeIcns(icnsFile({record(code, *data)}));
      ASSERT_EQ(slotsOf(family), (std::vector<std::string>{"ic16", "im16"})) << code;
      EXPECT_EQ(family.pictures[0].bitmap, picture) << code;
      EXPECT_EQ(family.pictures[1].bitmap.format(), core::PixelFormat::Bits8);
      EXPECT_EQ(family.pictures[1].bitmap.index(15, 3), picture.pixel(15, 3).alpha) << code;
    }
  // A picture goes by its own size: 64 to the pasteboard only, 256 to ic256 alone, one above 1024
  // a side nowhere. Of two of a size no slot nor pasteboard would keep (ic14 after ic10, ic09
  // after ic13) the first alone is decoded; a second 32-pixel one still goes to the pasteboard.
  // icp5 holding classic run-length data reads as il32; ic07 holding them gives nothing.
  const auto pngOf = [](int side, bool white = false) {
    return *core::encodePng(white ? solid(side, side, core::PixelFormat::Bits32, core::kWhite) : pattern(side, side));
  };
  const std::pair<ByteBuffer, std::vector<std::string>> bySize[] = {
      {icnsFile({record("ic07", pngOf(64))}), {"-"}},
      {icnsFile({record("ic07", pngOf(256))}), {"ic256"}},
      {icnsFile({record("ic07", pngOf(1025, true))}), {}},
      {icnsFile({record("ic13", pngOf(512)), record("ic10", pngOf(1024, true)), record("ic14", pngOf(1024)),
                 record("ic09", pngOf(512, true))}),
       {"ic512", "ic1024"}},
      {icnsFile({record("ic05", pngOf(32)), record("ic11", pngOf(32))}), {"ic32", "im32", "ic32", "im32"}},
      {icnsFile({record("icp5", flatRle(1024, {1, 2, 3, 255}))}), {"ic32"}},
      {icnsFile({record("ic07", flatRle(16384, {1, 2, 3, 255}))}), {}},
  };
  for (const auto& [file, slots] : bySize) EXPECT_EQ(slotsOf(mac::decodeIcns(file)), slots) << file.size();
  EXPECT_EQ(mac::decodeIcns(bySize[3].first).pictures[0].bitmap, pattern(512, 512));
  // JPEG 2000 headers claiming more than 1024 pixels a side or five components are refused
  // before decoding; a codestream cut anywhere gives nothing or a sound picture.
  auto codestream = [](std::uint32_t side, int components) {
    ByteBuffer c = {0xFF, 0x4F, 0xFF, 0x51};
    core::appendBE16(c, static_cast<std::uint16_t>(38 + 3 * components));
    core::appendBE16(c, 0);
    for (std::uint32_t v : {side, side, 0u, 0u, side, side, 0u, 0u}) core::appendBE32(c, v);
    core::appendBE16(c, static_cast<std::uint16_t>(components));
    for (int k = 0; k < components; ++k) append(c, {7, 1, 1});
    return c;
  };
  for (auto [side, components] : {std::pair{100000u, 3}, {1025u, 3}, {16u, 5}, {16u, 3}})
    EXPECT_FALSE(core::decodeJpeg2000(codestream(side, components))) << side << " " << components;
  // 32-bit data below 4 bytes a pixel are coded; from there raw, it32 passing over 4 bytes from 4n + 4.
  ByteBuffer planes, raw128(4, 0);  // taken as coded, 0x7F would start a 128-value literal
  for (int i = 0; i < 256; ++i) append(planes, {0x7F, i, 0x80, 255 - i});
  for (int i = 0; i < 16384; ++i) append(raw128, {0x7F, 0x7E, 0x7D, i % 128});
  const auto &is32 = *core::findElementType("is32"), &it32 = *core::findElementType("it32");
  const struct { const core::ElementType& type; ByteBuffer data; std::size_t declared; Bgra first, last; } cases[] = {
      {is32, planes, 1024, {255, 0x80, 0, 0x7F}, {0, 0x80, 255, 0x7F}},
      {is32, flatRle(256, {1, 2, 3, 0}), 1023, {1, 2, 3, 255}, {1, 2, 3, 255}},
      {it32, raw128, 65540, {0, 0x7D, 0x7E, 0x7F}, {127, 0x7D, 0x7E, 0x7F}},
      {it32, ByteBuffer(raw128.begin() + 4, raw128.end()), 65539, {0, 0x7D, 0x7E, 0x7F}, {127, 0x7D, 0x7E, 0x7F}},
  };
  for (const auto& c : cases) {
    const ByteBuffer pixels = mac::decodeElement32(c.type, c.data, c.declared).pixels;
    ASSERT_EQ(pixels.size(), c.type.pixels() * 4);
    const std::size_t end = pixels.size() - 4;
    EXPECT_EQ((Bgra{pixels[0], pixels[1], pixels[2], pixels[3]}), c.first) << c.type.name() << " " << c.declared;
    EXPECT_EQ((Bgra{pixels[end], pixels[end + 1], pixels[end + 2], pixels[end + 3]}), c.last) << c.declared;
  }
  // A raw element file is judged by its own length, an icns element by its record's.
  EXPECT_TRUE(samePictures(mac::decodeRawElement(is32, planes), mac::decodeIcns(icnsFile({record("is32", planes)}))));
}

// Every envelope decodes without harm: those of tests/data/envelope_forks.tsv to the pictures of
// the fork or icns file they wrap, those without a resource fork or icns data saying so.
TEST(DecodeCorpus, EnvelopesHoldTheirForksAndReportNone) {
  VEXILO_REQUIRE_SHARED();
  const fs::path corpus = sharedDir() / "corpus";
  const ByteBuffer listed = readFile(dataFile("envelope_forks.tsv"));
  std::istringstream table(std::string(listed.begin(), listed.end()));
  std::map<std::string, std::string> wraps;
  for (std::string line; std::getline(table, line);)
    if (!line.starts_with("#")) wraps[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  int same = 0, none = 0;
  for (const char* folder : {"macbinary", "appledouble", "applesingle"})
    for (const auto& entry : fs::recursive_directory_iterator(corpus / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string rel = fs::relative(entry.path(), corpus).string(), inner = wraps[rel];
      const ByteBuffer bytes = readFile(entry.path());
      const DecodedFamily family = folder == std::string("macbinary") ? mac::decodeMacBinary(bytes, entry.path().string())
                                                                      : mac::decodeAppleEntries(bytes, entry.path().string());
      for (const auto& m : family.messages) EXPECT_TRUE(m.id == 6410 && m.argument == entry.path().string()) << rel;
      EXPECT_EQ(!family.messages.empty(), inner == "-") << rel;
      none += inner == "-";
      if (inner.empty() || inner == "-") continue;
      const ByteBuffer fork = readFile(corpus / inner);
      const DecodedFamily expected = inner.ends_with(".icns") ? mac::decodeIcns(fork) : mac::decodeResourceFork(fork);
      EXPECT_TRUE(!expected.pictures.empty() && samePictures(family, expected)) << rel;
      ++same;
    }
  EXPECT_TRUE(same == 7 && none == 6) << same << " " << none;
}

TEST(Envelopes, MacBinaryHeaderConditionsAppleMagicAndForksByTheirEntries) {
  // As the save commands write it: "Icon\r", ICNS/MACS, fork lengths 300 and 1000.
  std::array<std::uint8_t, 128> h{};
  std::copy_n(mac::macBinaryFile(ByteBuffer(300), ByteBuffer(1000), 0).begin(), 128, h.begin());
  const std::tuple<const char*, std::function<void(decltype(h)&)>, std::uint64_t, bool> cases[] = {
      {"the sum equals the length", [](auto&) {}, 1300, true},
      {"the sum beyond the length", [](auto&) {}, 1299, false},
      {"an unknown length", [](auto&) {}, 0, true},
      {"version byte", [](auto& v) { v[0] = 1; }, 1500, false},
      {"empty name", [](auto& v) { v[1] = 0; }, 1500, false},
      {"zero as the last character", [](auto& v) { v[6] = 0; }, 1500, false},
      {"no zero after the name", [](auto& v) { v[7] = 'x'; }, 1500, false},
      {"63 characters run into the type", [](auto& v) { v[1] = 63, std::memset(&v[2], 'n', 63); }, 1500, false},
      {"64 characters", [](auto& v) { v[1] = 64, std::memset(&v[2], 'n', 64), v[66] = 0; }, 1500, false},
      {"byte 82", [](auto& v) { v[82] = 1; }, 1500, false},
      {"type and creator partly zero", [](auto& v) { v[68] = 0; }, 1500, false},
      {"type and creator all zero", [](auto& v) { std::memset(&v[65], 0, 8); }, 1500, true},
      {"no fork at all", [](auto& v) { std::memset(&v[83], 0, 8); }, 1500, false},
      {"a sum negative as a signed number", [](auto& v) { core::writeBE32(&v[83], 0x7FFFFFFF); }, 0xFFFFFFFFull, false},
  };
  for (auto [what, change, length, valid] : cases) {
    auto v = h;
    change(v);
    EXPECT_EQ(mac::isMacBinary(v, length), valid) << what;
  }
  std::array<std::uint8_t, 128> magic{0x00, 0x05, 0x16, 0x00};
  EXPECT_TRUE(mac::isAppleSingle(magic) && !mac::isAppleDouble(magic));
  magic[3] = 0x07;
  EXPECT_TRUE(mac::isAppleDouble(magic) && !mac::isAppleSingle(magic));
  EXPECT_FALSE(mac::isAppleSingle(std::array<std::uint8_t, 128>{0x00, 0x16, 0x05, 0x00})) << "little-endian";
  // Forks found by their lengths and entries (the corpus has data forks of icns and of other data).
  const ByteBuffer fork = mac::writeResourceFork({{{'i', 'c', 'l', '4'}, ByteBuffer(512, 0x35)}});
  const auto size = static_cast<std::uint32_t>(fork.size());
  const ByteBuffer icns = icnsFile({record("icl4", ByteBuffer(512, 0x35))});
  const auto icnsSize = static_cast<std::uint32_t>(icns.size());
  auto macBinary = [&](std::uint32_t dataLength, std::uint32_t forkLength, const ByteBuffer& data) {
    ByteBuffer file(128, 0);
    core::writeBE32(&file[83], dataLength);
    core::writeBE32(&file[87], forkLength);
    file = concat({file, data});
    file.resize(128 + (dataLength + 127) / 128 * 128, 0xEE);
    return mac::decodeMacBinary(concat({file, fork}), "x");
  };
  auto apple = [&](std::vector<std::array<std::uint32_t, 3>> entries, int count = -1) {
    ByteBuffer file = {0x00, 0x05, 0x16, 0x07, 0, 2, 0, 0};
    file.resize(24, 0);
    core::appendBE16(file, static_cast<std::uint16_t>(count < 0 ? entries.size() : count));
    for (const auto& e : entries)
      for (std::uint32_t v : e) core::appendBE32(file, v);
    file.resize(600, 0);
    return mac::decodeAppleEntries(concat({file, fork, icns}), "x");
  };
  const std::tuple<const char*, DecodedFamily, std::size_t, bool> forks[] = {
      {"data fork of 300", macBinary(300, size, {}), 1, false},
      {"other data fork", macBinary(8, 0, ByteBuffer(8, 'X')), 0, true},
      {"the last fork empty", apple({{2, 600, size}, {2, 600, 0}}), 1, true},
      {"offsets past the file", apple({{2, 0xFFFFFF00, size}, {2, 600, 0xFFFFFFFF}}), 1, false},
      {"too many entries", apple({}, 0xFFFF), 0, true},  // a count past the 512-byte header
      {"both forks", apple({{1, 600 + size, icnsSize}, {2, 600, size}}), 2, false},
  };
  for (const auto& [what, family, pictures, noResources] : forks) {
    EXPECT_EQ(family.pictures.size(), pictures) << what;
    EXPECT_EQ(family.messages.size(), noResources ? 1u : 0u) << what;
    for (const auto& p : family.pictures) EXPECT_EQ(p.slot, SlotId::ic32) << what;
  }
}


TEST(DecodeIcns, DamagedAndUnusualFamiliesAsTable) {
  const ByteBuffer is32 = record("is32", flatRle(256, {1, 2, 3, 255}));
  const ByteBuffer s8mk = record("s8mk", ByteBuffer(256, 0x55));
  auto withLength = [](ByteBuffer r, std::uint32_t length) {
    core::writeBE32(r.data() + 4, length);
    return r;
  };
  ByteBuffer cut = icnsFile({record("icl8", ByteBuffer(1024, 0xFF))});
  cut.resize(8 + 8 + 100);
  const struct { const char* what; ByteBuffer file; std::vector<std::string> slots, unknown; bool damaged = false; } cases[] = {
      {"the header alone", icnsFile({}), {}, {}},
      {"length 0 ends the reading", icnsFile({is32, withLength(record("icl8", {}), 0), s8mk}), {"ic16"}, {}, true},
      {"below 8 no element, known or not", icnsFile({withLength(record("junk", {}), 4), is32}), {}, {}, true},
      {"a huge length drops the element", icnsFile({is32, withLength(record("ics8", ByteBuffer(100, 1)), 0xFFFFFFFF)}),
       {"ic16"}, {}, true},
      {"cut by the end of the file", cut, {}, {}, true},
      {"a header claiming more than the file", withLength(icnsFile({is32}), 100), {"ic16"}, {}, true},
      {"shorter header lengths are not used", withLength(icnsFile({is32}), 1), {"ic16"}, {}},
      {"a header inside is passed over", concat({icnsFile({}), icnsFile({is32})}), {"ic16"}, {}},
      {"no data, no picture", icnsFile({record("icl8", {}), s8mk}), {"im16"}, {}, true},
      {"an empty 32-bit element", icnsFile({record("ic07", {}), s8mk}), {"im16"}, {}, true},
      {"coded data ending early", icnsFile({record("is32", ByteBuffer{0xFF, 1}), record("ics8", ByteBuffer(256, 1))}), {"ic16"}, {}, true},
      {"a PNG that does not decode", icnsFile({record("ic07", ByteBuffer(core::kPngSignature.begin(), core::kPngSignature.end())), is32}),
       {"ic16"}, {}, true},
      {"trailing bytes after the last element", concat({icnsFile({is32}), ByteBuffer(5)}), {"ic16"}, {}, true},
      {"unknown types named once each, in one message; known ones skipped",
       icnsFile({record("vers", {1}), record("TOC ", ByteBuffer(24)), is32, record("ICON", ByteBuffer(128)),
                 record("vers", {2}), record("\xFD\xD9\x2F\xA8", icnsFile({})), record("ab\x01""c", {3})}),
       {"ic16"}, {"vers, ICON, 0x61620163"}},
      {"types to their slots", icnsFile({record("ICN#", ByteBuffer(256, 1)), record("ics#", ByteBuffer(64, 1)),
           record("icm8", ByteBuffer(192, 1)), record("im32", flatRle(192, {})), record("m8mk", ByteBuffer(192)),
           record("ich4", ByteBuffer(1152)), record("it32", concat({ByteBuffer(4), flatRle(16384, {})})),
           record("t8mk", ByteBuffer(16384))}), {"icNB", "imNB", "im16", "ic12", "ic12", "im12", "ic48", "ic128", "im128"}, {}},
      {"a pair without its mask plane", icnsFile({record("ICN#", ByteBuffer(128, 1))}), {}, {}, true},
      {"a cut mask drops its picture too", icnsFile({record("l8mk", ByteBuffer(100, 0x40)), record("il32", flatRle(1024, {3, 2, 1, 0}))}),
       {}, {}, true},
      {"a mask before its image, searched", icnsFile({record("l8mk", ByteBuffer(1024, 0x40)), record("il32", flatRle(1024, {3, 2, 1, 0}))}),
       {"im32", "ic32"}, {}},
  };
  for (const auto& c : cases) {
    const DecodedFamily family = mac::decodeIcns(c.file);
    EXPECT_EQ(slotsOf(family), c.slots) << c.what;
    EXPECT_EQ(family.damaged, c.damaged) << c.what;
    std::vector<std::string> unknown;
    for (const auto& m : family.messages) {
      EXPECT_EQ(m.id, 6406) << c.what;
      unknown.push_back(m.argument);
    }
    EXPECT_EQ(unknown, c.unknown) << c.what;
  }
  // The searched mask sets the alpha and goes to its grey mask slot as well.
  const DecodedFamily masked = mac::decodeIcns(std::rbegin(cases)->file);
  EXPECT_EQ(masked.pictures[1].bitmap.pixel(4, 3), (Bgra{3, 2, 1, 0x40}));
  EXPECT_EQ(masked.pictures[0].bitmap.pixel(3, 3), (Bgra{0x40, 0x40, 0x40, 255}));
  // Every prefix of a family reads nothing past its end (a mask's code in its last bytes among
  // them): followed by other bytes, it gives the same pictures.
  const ByteBuffer file = icnsFile({is32, s8mk, record("ICN#", ByteBuffer(256, 0x5A)), record("icl4", ByteBuffer(512, 9))});
  for (std::size_t n = 0; n <= file.size(); ++n) {
    ByteBuffer other(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    other.resize(n + 300, 0xA5);
    EXPECT_TRUE(samePictures(mac::decodeIcns(core::Bytes(file).first(n)), mac::decodeIcns(core::Bytes(other).first(n)))) << n;
  }
}

TEST(DecodeResourceFork, HostileAndUnreadResourcesGiveNoPicture) {
  const ByteBuffer good = mac::writeResourceFork({{{'i', 'c', 'l', '8'}, ByteBuffer(1024, 7)}});
  const std::size_t map = core::readBE32(&good[4]);
  auto changed = [&](std::size_t at, std::uint32_t value, int bytes, ByteBuffer f = {}) {
    f = good, bytes == 2 ? core::writeBE16(&f[at], static_cast<std::uint16_t>(value)) : core::writeBE32(&f[at], value);
    return f;
  };
  // Two type entries whose reference lists are one: its resource is read once.
  ByteBuffer twice = mac::writeResourceFork({{{'i', 'c', 'l', '8'}, ByteBuffer(1024, 7)}, {{'i', 'c', 'l', '8'}, ByteBuffer(1024, 7)}});
  core::writeBE16(&twice[core::readBE32(&twice[4]) + 44], 18);
  // A compressed resource cut short is dropped and said, the whole one beside it kept.
  const ByteBuffer icn(256, 0x0F), cutPacked = {0xA8, 0x9F, 0x65, 0x72, 0, 0x12, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0x10};
  const std::tuple<ByteBuffer, std::size_t, bool> cases[] = {
      {good, 1, false},
      {twice, 1, false},
      {changed(map + 42, 0x20000000, 4), 1, false},   // the attribute byte does not move the data
      {changed(map + 28, 0xFFFF, 2), 0, false},       // no types
      {changed(map + 28, 0x7FFF, 2), 1, true},        // 32768 types in a 50-byte map
      {changed(map + 42, 0x00FFFFF0, 4), 0, true},    // data offset past the fork
      {changed(256, 0xFFFFFFFF, 4), 0, true},         // data length past the fork
      {changed(4, 0xFFFFFF00, 4), 0, false},          // map past the fork: no fork at all
      {ByteBuffer(good.begin(), good.end() - 6), 0, true},  // cut inside its map: damaged
      {changed(map + 36, 0xFFE4, 2), 0, true},        // reference list before the map
      {mac::writeResourceFork({{{'I', 'C', 'N', '#'}, icn}, {{'i', 'c', 'l', '8'}, cutPacked}}), 2, true},
      {mac::writeResourceFork({{{'i', 'l', '3', '2'}, ByteBuffer(4096, 1)}, {{'l', '8', 'm', 'k'}, ByteBuffer(1024)}}), 0, false},
      {mac::writeResourceFork({{{'i', 'c', 'm', '4'}, ByteBuffer(96, 0x22)}, {{'i', 'c', 's', '#'}, ByteBuffer(64)}}), 2, false},
      {mac::writeResourceFork({{{'i', 'c', 'm', '4'}, ByteBuffer(95, 0x22)}, {{'i', 'c', 's', '#'}, ByteBuffer(64)}}), 1, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const DecodedFamily family = mac::decodeResourceFork(std::get<0>(cases[i]));
    EXPECT_EQ(family.pictures.size(), std::get<1>(cases[i])) << "case " << i;
    EXPECT_EQ(family.damaged, std::get<2>(cases[i])) << "case " << i;
  }
  for (std::size_t n = 0; n < good.size(); n += 7) mac::decodeResourceFork(core::Bytes(good).first(n));
}

// Cursors laid out by hand. CURS: a diagonal line, its mask a 4-pixel square, the hotspot row 3,
// column 5. Colour ones: the CCrsr record, its PixMap at 96, the rows at 146 (each two bytes
// longer than its pixels; in the top 8, pixel x holds x modulo the depth's colours, below they
// hold 0), then the colour table, whose entries are written last value first and whose colour k
// is red k * 0x11; the mask the record's top half, the hotspot (9, 2).
TEST(DecodeResourceFork, CursorsFillThe16PixelPairAndDamageIsNoPicture) {
  ByteBuffer curs(68, 0);
  for (int y = 0; y < 16; ++y) core::writeBE16(&curs[2 * y], static_cast<std::uint16_t>(0x8000 >> y));
  for (int y = 0; y < 4; ++y) curs[32 + 2 * y] = 0xF0;
  curs[65] = 3, curs[67] = 5;
  const DecodedFamily bw = mac::decodeResourceFork(mac::writeResourceFork({{{'C', 'U', 'R', 'S'}, curs}}));
  ASSERT_EQ(slotsOf(bw), (std::vector<std::string>{"im16", "ic16"}));
  EXPECT_TRUE(!bw.damaged && !bw.pictures[0].hotspot && bw.pictures[1].hotspot == (core::Hotspot{5, 3}));
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(bw.pictures[1].bitmap.pixel(i % 16, i / 16), i % 17 == 0 ? core::kBlack : core::kWhite) << i;
    ASSERT_EQ(bw.pictures[0].bitmap.pixel(i % 16, i / 16), i % 16 < 4 && i < 64 ? core::kBlack : core::kWhite) << i;
  }
  // Only into an empty pair, after every icon of the fork: an ics# mask is never replaced.
  Session icon;
  core::applyFamily(icon.ctx, mac::decodeResourceFork(mac::writeResourceFork(
                                  {{{'C', 'U', 'R', 'S'}, curs}, {{'i', 'c', 's', '#'}, ByteBuffer(64, 0x0F)}})));
  EXPECT_EQ(icon.picture(SlotId::im16).pixel(0, 0), core::kWhite) << "the icon's mask";
  const std::map<int, ByteBuffer> rows = {{1, {0x55, 0x55}},
                                          {2, {0x1B, 0x1B, 0x1B, 0x1B}},
                                          {4, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
                                          {8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}};
  using Patch = std::function<void(ByteBuffer&)>;
  auto crsr = [&](int depth, const Patch& patch) {
    ByteBuffer r(96, 0);
    core::writeBE16(&r[0], 0x8001);
    r[5] = 96;   // PixMap
    r[9] = 146;  // pixel rows
    std::fill(r.begin() + 52, r.begin() + 68, 0xFF);
    r[85] = 9, r[87] = 2;  // hotspot: row 9, column 2
    const int rowBytes = 2 * depth + 2, entries = std::min(16, 1 << depth), table = 146 + 16 * rowBytes;
    append(r, {0, 0, 0, 0, 0x80, rowBytes, 0, 0, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0,
               0, 0, 0, depth, 0, 1, 0, depth, 0, 0, 0, 0, 0, 0, table >> 8, table & 0xFF, 0, 0, 0, 0});
    for (int y = 0; y < 16; ++y) {
      const ByteBuffer& row = y < 8 ? rows.at(depth) : ByteBuffer(2 * depth, 0);
      r.insert(r.end(), row.begin(), row.end());
      append(r, {0xFF, 0xFF});
    }
    append(r, {0, 0, 0, 0, 0, 0, 0, entries - 1});
    for (int value = entries - 1; value >= 0; --value) append(r, {0, value, value * 0x11, 0, 0xFF, 0, 0x80, 0});
    if (patch) patch(r);
    return r;
  };
  for (const auto& [depth, row] : rows) {
    const DecodedFamily family = mac::decodeResourceFork(mac::writeResourceFork({{{'c', 'r', 's', 'r'}, crsr(depth, {})}}));
    ASSERT_FALSE(family.damaged) << depth;
    ASSERT_EQ(slotsOf(family), (std::vector<std::string>{"im16", "ic16"})) << depth;
    const core::Bitmap &mask = family.pictures[0].bitmap, &picture = family.pictures[1].bitmap;
    EXPECT_EQ(core::bitsPerPixel(picture.format()), depth == 2 ? 4 : depth);
    EXPECT_EQ(family.pictures[1].hotspot, (core::Hotspot{2, 9}));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const auto level = static_cast<std::uint8_t>(y < 8 ? x % (1 << depth) * 0x11 : 0);
        ASSERT_EQ(picture.pixel(x, y), (Bgra{0x80, 0xFF, level, 255})) << depth << ": " << x << "," << y;
        ASSERT_EQ(mask.pixel(x, y), y < 8 ? core::kBlack : core::kWhite) << depth << ": " << x << "," << y;
      }
  }
  // The colour cursor before the fork's black-and-white one, which goes to the pasteboard alone.
  Session s;
  core::applyFamily(s.ctx, mac::decodeResourceFork(mac::writeResourceFork(
                               {{{'C', 'U', 'R', 'S'}, ByteBuffer(68, 0)}, {{'c', 'r', 's', 'r'}, crsr(4, {})}})));
  EXPECT_EQ(s.picture(SlotId::ic16).pixel(1, 0), (Bgra{0x80, 0xFF, 0x11, 255}));
  EXPECT_EQ(s.picture(SlotId::im16).pixel(0, 0), core::kBlack);
  // Damage: each gives no picture at all, and says so.
  const std::vector<std::pair<const char*, Patch>> damaged = {
      {"black-and-white type", [](ByteBuffer& r) { r[1] = 0; }},
      {"PixMap past the end", [](ByteBuffer& r) { r[4] = 1; }},
      {"16 by 17", [](ByteBuffer& r) { r[96 + 11] = 17; }},
      {"3 bits", [](ByteBuffer& r) { r[96 + 33] = 3; }},
      {"rows too short", [](ByteBuffer& r) { r[96 + 5] = 7; }},
      {"rows past the end", [](ByteBuffer& r) { r[9] = 255; r[8] = 1; }},
      {"colour table past the end", [](ByteBuffer& r) { r.resize(r.size() - 1); }},
      {"value past the depth", [](ByteBuffer& r) { r[146 + 16 * 10 + 8 + 1] = 16; }},
      {"more colours than the depth", [](ByteBuffer& r) { r[146 + 16 * 10 + 7] = 16; }},
  };
  for (const auto& [what, patch] : damaged) {
    const DecodedFamily family = mac::decodeResourceFork(mac::writeResourceFork({{{'c', 'r', 's', 'r'}, crsr(4, patch)}}));
    EXPECT_TRUE(family.damaged && family.pictures.empty()) << what;
  }
}

// Hostile resources made by hand give nothing, a dcmp 2 table exactly as long as it says is read;
// every compressed resource of the corpus (dcmp 0, 1 and 2) gives the bytes of its uncompressed
// copy, and damaged ones nothing.
TEST(ResourceCompression, CorpusPairsDecompressByteForByte) {
  // A run longer than the header says, an unknown decompressor, a length above 1 MiB.
  const ByteBuffer header = {0xA8, 0x9F, 0x65, 0x72, 0, 0x12, 8, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(mac::decompressResource(concat({header, {0xFE, 0x02, 0x41, 0x03, 0xFF}})), (ByteBuffer{'A', 'A', 'A', 'A'}));
  EXPECT_FALSE(mac::decompressResource(concat({header, {0xFE, 0x02, 0x41, 0x7F, 0xFF}})));
  ByteBuffer unknown = concat({header, {0xFE, 0x02, 0x41, 0x03, 0xFF}});
  unknown[15] = 3;
  EXPECT_FALSE(mac::decompressResource(unknown));
  ByteBuffer huge = concat({header, {0xFE, 0x02, 0x41, 0xFF, 0x00, 0x10, 0x00, 0x00, 0xFF}});
  core::writeBE32(huge.data() + 8, (1u << 20) + 1);
  EXPECT_FALSE(mac::decompressResource(huge));
  // dcmp 0: 300 words stored as literals one at a time, then the long references (22 HI LO) to
  // the 297th and the 41st.
  ByteBuffer stored = header, words;
  for (int i = 0; i < 300; ++i) append(stored, {0x11, 'a' + i / 26, 'a' + i % 26}), append(words, {'a' + i / 26, 'a' + i % 26});
  append(stored, {0x22, 1, 0, 0x22, 0, 0, 0xFF});
  core::writeBE32(stored.data() + 8, 604);
  EXPECT_EQ(mac::decompressResource(stored), concat({words, {'l', 'k', 'b', 'o'}}));
  // dcmp 2 with a table of its own (4 words, then indexes into it), the table one byte short.
  const ByteBuffer table = {0xA8, 0x9F, 0x65, 0x72, 0, 0x12, 9, 1, 0, 0, 0, 4, 0, 2, 0, 0, 3, 1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  EXPECT_EQ(mac::decompressResource(concat({table, {1, 3}})), (ByteBuffer{'C', 'D', 'G', 'H'}));
  EXPECT_FALSE(mac::decompressResource(ByteBuffer(table.begin(), table.end() - 1)));
  VEXILO_REQUIRE_SHARED();
  std::map<int, int> byDecompressor;
  for (const auto& entry : fs::directory_iterator(sharedDir() / "corpus" / "compressed")) {
    if (entry.path().extension() != ".compressed") continue;
    const ByteBuffer data = readFile(entry.path());
    const ByteBuffer expected = readFile(fs::path(entry.path()).replace_extension(".expected"));
    ASSERT_TRUE(mac::isCompressedResource(data)) << entry.path();
    EXPECT_EQ(mac::decompressResource(data), expected) << entry.path().filename();
    ++byDecompressor[data[6] == 9 ? 2 : core::readBE16(data.data() + 14)];
    // Cut in the middle, or with a header promising two bytes more or less, it gives nothing.
    for (std::size_t cut : {std::size_t{18}, data.size() / 2})
      EXPECT_FALSE(mac::decompressResource(ByteBuffer(data.begin(), data.begin() + cut))) << entry.path().filename() << " " << cut;
    for (int delta : {-2, 2}) {
      ByteBuffer wrong = data;
      core::writeBE32(wrong.data() + 8, static_cast<std::uint32_t>(expected.size() + delta));
      EXPECT_FALSE(mac::decompressResource(wrong)) << entry.path().filename() << " " << delta;
    }
  }
  EXPECT_EQ(byDecompressor, (std::map<int, int>{{0, 45}, {1, 4}, {2, 26}}));
}

// Texts made by hand: misplaced run escapes, and forks at the size limit and one byte past it.
// BinHex files made by macutils from the corpus MacBinary files decode to the forks its hexbin
// gives back, and hold the pictures of their MacBinary originals, with any line ends; a flipped
// character, a lost line or a text cut short gives message 1041 and no picture.
TEST(BinHex, MacutilsFilesDecodeToTheirForks) {
  // A run escape with nothing before it (90 05), one at the very end (01 41 90), no data at all.
  for (std::string_view text : {"(This file must be converted with BinHex 4.0)\n:N!8!:\n", ":!8'3:", "x\n:"})
    EXPECT_FALSE(mac::decodeBinHex(core::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  // A data fork of 64 MiB of zeros is read; one byte more is refused, as is a text that closes
  // before its fork ends. Runs (90 FF: 254 more of the byte before) keep the text small; the CRC
  // of zeros is 0.
  for (std::uint32_t length : {std::uint32_t{1000}, std::uint32_t{64} << 20, (std::uint32_t{64} << 20) + 1}) {
    ByteBuffer header = {1, 'x', 0, 'T', 'E', 'X', 'T', 't', 'e', 's', 't', 0, 0}, stream;
    core::appendBE32(header, length);
    core::appendBE32(header, 0);
    const std::uint16_t crc = [&] {  // CRC-16/XMODEM of the header, a bit at a time
      unsigned c = 0;
      for (std::uint8_t b : header)
        for (int i = 7; i >= 0; --i) c = ((c << 1) ^ ((c >> 15 ^ b >> i) & 1 ? 0x1021 : 0)) & 0xFFFF;
      return static_cast<std::uint16_t>(c);
    }();
    stream = header;
    for (std::uint8_t b : {crc >> 8, crc & 0xFF}) b == 0x90 ? append(stream, {0x90, 0}) : stream.push_back(b);
    stream.push_back(0);
    for (std::uint32_t left = length - 1; left > 0; left -= std::min(left, 254u)) append(stream, {0x90, int(std::min(left, 254u)) + 1});
    append(stream, {0, 0, 0, 0});  // the two forks' CRCs
    std::string text = "(This file must be converted with BinHex 4.0)\n:";
    constexpr std::string_view kAlphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    for (std::size_t bit = 0; bit < stream.size() * 8; bit += 6) {
      const unsigned word = stream[bit / 8] << 8 | (bit / 8 + 1 < stream.size() ? stream[bit / 8 + 1] : 0);
      text += kAlphabet[word >> (10 - bit % 8) & 0x3F];
    }
    const auto file = mac::decodeBinHex(core::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(file ? file->data.size() : 0, length <= 64u << 20 ? length : 0);
    text.resize(text.size() - 8);
    text += ":";
    EXPECT_FALSE(mac::decodeBinHex(core::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  }
  // The line naming the format is looked for in the first 4 KiB only.
  for (std::size_t before : {4096 - 28, 4096 - 27}) {
    const std::string text = std::string(before, '\n') + "(This file must be converted with BinHex 4.0)";
    EXPECT_EQ(mac::isBinHex(core::Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())), before == 4068) << before;
  }
  VEXILO_REQUIRE_SHARED();
  VEXILO_REQUIRE_TOOL(fs::exists("/usr/bin/binhex") && fs::exists("/usr/bin/hexbin"), "macutils");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(sharedDir() / "corpus" / "macbinary")) {
    if (entry.path().extension() != ".bin") continue;
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    const std::string hqx = (dir / "f.hqx").string();
    ASSERT_EQ(runCommand("binhex " + shellQuote(entry.path().string()) + " > " + hqx + " 2>/dev/null"), 0);
    ASSERT_EQ(runCommand("cd " + shellQuote(dir.path().string()) + " && mkdir out && cd out && hexbin -3 ../f.hqx"), 0);
    fs::path rsrc, data;
    for (const auto& f : fs::directory_iterator(dir / "out")) {
      if (f.path().extension() == ".rsrc") rsrc = f.path();
      if (f.path().extension() == ".data") data = f.path();
    }
    const ByteBuffer text = readFile(hqx);
    ASSERT_TRUE(mac::isBinHex(text));
    const auto file = mac::decodeBinHex(text);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->resource, readFile(rsrc));
    EXPECT_EQ(file->data, readFile(data));
    EXPECT_TRUE(samePictures(mac::decodeBinHexFile(text, "x"), mac::decodeMacBinary(readFile(entry.path()), "x")));
    // CR LF line ends read alike; damage is refused.
    ByteBuffer crlf;
    for (std::uint8_t c : text) c == '\n' ? append(crlf, {'\r', '\n'}) : crlf.push_back(c);
    EXPECT_TRUE(mac::decodeBinHex(crlf) && mac::decodeBinHex(crlf)->resource == file->resource);
    const std::size_t colon = std::string_view(reinterpret_cast<const char*>(text.data()), text.size()).find("\n:") + 2;
    ByteBuffer flipped = text, lost = text, cut(text.begin(), text.begin() + (colon + text.size()) / 2);
    std::uint8_t& c = flipped[colon + (text.size() - colon) / 3];
    c = c == 'a' ? 'b' : 'a';
    const auto lineEnd = std::find(lost.begin() + static_cast<std::ptrdiff_t>(colon), lost.end(), '\n');
    lost.erase(lineEnd + 1, std::find(lineEnd + 1, lost.end(), '\n') + 1);
    for (const ByteBuffer* bad : {&flipped, &lost, &cut}) {
      const DecodedFamily family = mac::decodeBinHexFile(*bad, "x");
      EXPECT_TRUE(family.pictures.empty() && family.messages.empty() && family.damaged);
    }
    ++files;
  }
  EXPECT_GE(files, 10);
}
