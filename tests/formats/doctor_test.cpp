// The doctor: each rule hit by a small file made here, none by the icns and .ico files Vexilo
// writes with every size.
#include <gtest/gtest.h>

#include <set>

#include "codecs/png_codec.h"
#include "core/element_types.h"
#include "core/file_io.h"
#include "formats/doctor.h"
#include "formats/sized_family.h"
#include "formats/xcursor.h"
#include "imageops/all_sizes.h"
#include "mac/icns.h"
#include "support/icns_builder.h"
#include "support/pictures.h"
#include "support/shared_data.h"

using namespace vexilo;
using core::ByteBuffer;

namespace {

// A 32-bit bitmap entry of w pixels, transparent in its left half; its AND mask set there too,
// or nowhere.
ByteBuffer dib32(int w, bool maskAgrees) {
  ByteBuffer out;
  for (std::uint32_t v : {40u, unsigned(w), unsigned(2 * w), 1u | 32u << 16, 0u, 0u, 0u, 0u, 0u, 0u}) core::appendLE32(out, v);
  for (int i = 0; i < w * w; ++i) test::append(out, {10, 20, 30, i % w < w / 2 ? 0 : 255});
  const int stride = (w + 31) / 32 * 4;
  for (int y = 0; y < w; ++y)
    for (int b = 0; b < stride; ++b) out.push_back(maskAgrees && b * 8 < w / 2 ? 0xFF : 0);
  return out;
}

ByteBuffer png(int w) { return *core::encodePng(test::pattern(w, w)); }

// An icon (type 1) or cursor (type 2) file: each entry its directory's width, height, planes
// and bit count (a cursor's hotspot), then its data.
struct Entry {
  int w, h, planes, bits;
  ByteBuffer data;
};
ByteBuffer iconFile(int type, const std::vector<Entry>& entries) {
  ByteBuffer out;
  test::append(out, {0, 0, type, 0, int(entries.size()), 0});
  std::uint32_t at = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    test::append(out, {e.w & 0xFF, e.h & 0xFF, 0, 0, e.planes, 0, e.bits, 0});
    for (std::uint32_t v : {std::uint32_t(e.data.size()), at}) core::appendLE32(out, v);
    at += static_cast<std::uint32_t>(e.data.size());
  }
  for (const Entry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

// A RIFF chunk (a list when `list` names its type).
ByteBuffer chunk(std::string_view id, const ByteBuffer& data, std::string_view list = {}) {
  ByteBuffer out(id.begin(), id.end());
  core::appendLE32(out, static_cast<std::uint32_t>(data.size() + list.size()));
  out.insert(out.end(), list.begin(), list.end());
  out.insert(out.end(), data.begin(), data.end());
  if (out.size() % 2) out.push_back(0);
  return out;
}
ByteBuffer animatedCursor(const ByteBuffer& frame) {
  ByteBuffer header;
  for (std::uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 0u, 10u, 1u}) core::appendLE32(header, v);
  return chunk("RIFF", test::concat({chunk("anih", header), chunk("LIST", chunk("icon", frame), "fram")}), "ACON");
}

std::set<std::string_view> rulesOf(const std::vector<formats::Finding>& findings) {
  std::set<std::string_view> rules;
  for (const formats::Finding& f : findings) rules.insert(f.rule);
  return rules;
}

}  // namespace

TEST(Doctor, EachRuleHitBySmallFileAndNoneBySoundFiles) {
  core::IconSet board;
  board.offerBitmap(core::SlotId::ic1024, test::pattern(1024, 1024));
  imageops::createAllSizes(board, std::nullopt);
  const ByteBuffer icns = mac::writeIcnsFamily(board);
  const ByteBuffer ico = formats::icoOfSizes(board, formats::kWindowsIcoSizes, nullptr, true, "x.ico").files.at(0).bytes;
  for (const auto& [name, bytes] : {std::pair{"sound.icns", icns}, {"sound.ico", ico}})
    EXPECT_TRUE(formats::checkIconBytes(bytes, name).empty()) << name << " " << formats::checkIconBytes(bytes, name)[0].rule;
  // Each coded element holding a picture of its own size.
  for (const core::ElementType& t : core::elementTypes()) {
    if (t.role != core::ElementRole::Encoded) continue;
    const ByteBuffer file = test::icnsFile({test::record(t.name(), png(t.width))});
    EXPECT_FALSE(rulesOf(formats::checkIconBytes(file, "a.icns")).contains("icns-coded-size")) << t.name();
  }

  ByteBuffer badToc = icns;  // the table's first entry one byte longer than its element
  core::writeBE32(badToc.data() + 20, core::readBE32(badToc.data() + 20) + 1);
  const ByteBuffer raw16(1024, 0x80), mask16(256, 0xFF);
  const ByteBuffer farHotspot = iconFile(2, {{32, 32, 32, 3, dib32(32, true)}});  // x one past the picture
  formats::CursorImage xcursor{32, test::pattern(32, 32), 32, 0, 0};
  const std::vector<std::tuple<std::string, const char*, ByteBuffer>> rows = {  // rule, file name, bytes
      {"damaged", "cut.icns", ByteBuffer(icns.begin(), icns.end() - 10)},
      {"icns-coded-small", "a.icns", test::icnsFile({test::record("icp5", png(32))})},
      {"icns-coded-size", "a.icns", test::icnsFile({test::record("ic12", png(32))})},
      {"icns-toc", "a.icns", badToc},
      {"icns-mask-missing", "a.icns", test::icnsFile({test::record("is32", raw16)})},
      {"icns-order", "a.icns", test::icnsFile({test::record("is32", raw16), test::record("ic12", png(64)), test::record("s8mk", mask16)})},
      {"ico-directory", "a.ico", iconFile(1, {{32, 32, 1, 8, dib32(32, true)}})},
      {"ico-mask-alpha", "a.ico", iconFile(1, {{32, 32, 1, 32, dib32(32, false)}})},
      {"ico-all-png", "a.ico", iconFile(1, {{48, 48, 1, 32, png(48)}})},
      {"ico-small-png", "a.ico", iconFile(1, {{48, 48, 1, 32, png(48)}})},
      {"cursor-hotspot", "a.cur", farHotspot},
      {"cursor-hotspot", "a.ani", animatedCursor(farHotspot)},
      {"cursor-hotspot", "a", formats::encodeXcursor({xcursor})},
      {"ico-large-bitmap", "a.ico", iconFile(1, {{256, 256, 1, 32, dib32(256, true)}})},
      {"ico-duplicate", "a.ico", iconFile(1, {{32, 32, 1, 32, dib32(32, true)}, {32, 32, 1, 32, dib32(32, true)}})},
      {"ico-sizes-missing", "a.ico", iconFile(1, {{32, 32, 1, 32, dib32(32, true)}})},
      {"ico-sizes-missing", "a.exe", *core::readFileBytes(test::dataFile("cursors.exe"))},
  };
  std::set<std::string> hit;
  for (const auto& [rule, name, bytes] : rows) {
    const auto rules = rulesOf(formats::checkIconBytes(bytes, name));
    EXPECT_TRUE(rules.contains(rule)) << rule << " in " << name;
    // No rule but damage fires on a file that is not damaged.
    EXPECT_EQ(rules.contains("damaged"), rule == "damaged") << rule;
    hit.insert(rule);
  }
  EXPECT_EQ(hit.size(), formats::doctorRules().size());
  // A file that cannot be read is damage, the reader's message in the sentence.
  const auto gone = formats::checkIconFile("/nonexistent/x.icns");
  ASSERT_EQ(rulesOf(gone), std::set<std::string_view>{"damaged"});
  EXPECT_NE(formats::findingText(gone[0], core::Language::English).find("/nonexistent/x.icns"), std::string::npos);
}
