// The Macintosh writers: channel coding and colour matching, byte layouts worked out by hand,
// round trips (the dark family and the template element too) read by Pillow, and the save
// commands.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "core/element_types.h"
#include "core/palettes.h"
#include "mac/channel_rle.h"
#include "mac/colour_match.h"
#include "mac/envelopes.h"
#include "mac/icns.h"
#include "mac/icon_elements.h"
#include "mac/resource_fork.h"
#include "mac/save_commands.h"
#include "support/icns_builder.h"
#include "support/pictures.h"
#include "support/shared_data.h"
#include "support/temp_dir.h"
#include "support/save_command.h"

using namespace vexilo;
using namespace vexilo::test;
using core::Bgra;
using core::Bitmap;
using core::ByteBuffer;
using core::PixelFormat;
using core::SlotId;

namespace {

ByteBuffer alphaOf(const Bitmap& b) {
  ByteBuffer out;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) out.push_back(b.pixel(x, y).alpha);
  return out;
}

ByteBuffer counting(std::size_t n, std::size_t from = 0) {
  ByteBuffer b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i);
  return b;
}

ByteBuffer undated(ByteBuffer file) {
  std::fill(file.begin() + 91, file.begin() + 99, 0);
  return file;
}

}  // namespace

TEST(ChannelRle, PackChunksByteForByteAndUnpackWithinBounds) {
  const std::pair<ByteBuffer, ByteBuffer> packed[] = {
      {ByteBuffer(256, 5), {0xFF, 5, 0xFB, 5}},                          // 130 is the longest run
      {concat({{7}, ByteBuffer(255, 5)}), {0x00, 7, 0xFF, 5, 0xFA, 5}},  // a literal flushed first
      {{1, 2, 2, 3}, {0x03, 1, 2, 2, 3}},                                // two equal values are no run
      {{1, 2, 9, 9, 9}, {0x01, 1, 2, 0x80, 9}},                          // three at the end are
      {{1, 2, 9, 9}, {0x03, 1, 2, 9, 9}},
      {concat({ByteBuffer(131, 4), {6}}), {0xFF, 4, 0x01, 4, 6}},
      {{}, {}},
      {counting(128), concat({{0x7E}, counting(127), {0x00, 127}})},  // literals hold at most 127
      {counting(254), concat({{0x7E}, counting(127), {0x7E}, counting(127, 127)})},
  };
  for (const auto& [plane, coded] : packed) {
    ByteBuffer out{0xAA};
    EXPECT_EQ(mac::packChannel(plane, out), coded.size());
    EXPECT_EQ(out, concat({{0xAA}, coded})) << plane.size() << " values";
  }
  const struct { ByteBuffer coded; std::size_t start, n, end; ByteBuffer plane; } unpacked[] = {  // 0xEE: not written
      {{0xFF, 9}, 0, 3, 2, {9, 9, 9}},  // a run cut to the plane
      {{0x02, 1, 2, 3, 0x81, 7}, 0, 7, 6, {1, 2, 3, 7, 7, 7, 7}},
      {{0x03, 1, 2, 3, 4, 0x00, 8}, 0, 2, 5, {1, 2}},  // a literal keeps its bytes
      {{0x80, 5, 0x00, 0x99}, 2, 1, 4, {0x99}},        // the next plane goes on
      {{0x80}, 0, 3, 1, {0xEE, 0xEE, 0xEE}},           // a header without its value
      {{0x05, 1, 2}, 0, 4, 3, {1, 2, 0xEE, 0xEE}},     // a literal cut short
      {{0x80, 1}, 10, 1, 2, {0xEE}},                   // a start past the end
  };
  for (const auto& c : unpacked) {
    ByteBuffer pixels(c.n * 4, 0xEE), expected(c.n * 4, 0xEE);
    for (std::size_t i = 0; i < c.n; ++i) expected[i * 4] = c.plane[i];
    EXPECT_EQ(mac::unpackChannel(c.coded, c.start, pixels, c.n).end, c.end);
    EXPECT_EQ(pixels, expected);
  }
  ByteBuffer small(5, 0);  // the output span bounds the writes whatever n says
  EXPECT_EQ(mac::unpackChannel(ByteBuffer{0xFF, 1}, 0, small, 1000).end, 2u);
  EXPECT_EQ(small, (ByteBuffer{1, 0, 0, 0, 1}));
}

TEST(ColourMatch, NearestEntriesAndRoundingAtGridHalves) {
  const struct { int red, green, blue, index; } cases[] = {
      {0, 0, 0, 255},       {255, 255, 255, 0},   {255, 0, 0, 35},      {0, 0, 255, 210},
      {240, 0, 0, 215},     // a ramp colour off the cube: EE0000
      {128, 128, 128, 249}, {200, 100, 50, 58},   {10, 20, 30, 214},
      {17, 34, 51, 0},      // counted as greyish, 112233 is nowhere: white
      {0, 0, 8, 255},       {0, 0, 9, 244},       {8, 8, 8, 255},       {9, 9, 9, 254},  // 16 levels
      {255, 204, 25, 11},   {255, 204, 26, 10},   // 6 levels: 25 rounds down, 26 up
  };
  auto match = [](int r, int g, int b, int a) {
    return mac::nearestMacColour(Bgra{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)});
  };
  for (const auto& c : cases)
    for (int alpha : {255, 0}) EXPECT_EQ(match(c.red, c.green, c.blue, alpha), c.index) << c.red << "," << c.green << "," << c.blue;
  // The cube levels lie on the 16-level grid too, and no colour appears twice.
  for (int i = 0; i < 256; ++i) {
    const auto c = core::macPalette256()[static_cast<std::size_t>(i)];
    EXPECT_EQ(match(c.red, c.green, c.blue, 255), i) << "entry " << i;
  }
}

TEST(IcnsWrite, FamiliesAndOneSlotLaidOutByteForByte) {
  // Pixel 0 differs in red and green: those planes code as a one-value literal (00 w), seven
  // runs of 130 (FF v) and a run of 113 (EE v), 18 bytes; the flat blue plane as seven runs and
  // a run of 114 (EF v). Without a mask slot picture the mask is opaque. The 16x12 and
  // black-and-white slots never go in. The t8mk of ic128 is its alpha, not im128.
  Session s;
  EXPECT_EQ(mac::writeIcnsFamily(s.board), (ByteBuffer{'i', 'c', 'n', 's', 0, 0, 0, 8}));
  Bitmap b = solid(32, 32, PixelFormat::Bits32, {30, 20, 10, 255}), big = solid(128, 128, PixelFormat::Bits32, {60, 50, 40, 0});
  b.setPixel(0, 0, {30, 21, 11, 255});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) big.setPixel(x, y, {60, 50, 40, static_cast<std::uint8_t>(x + y)});
  s.board.offerBitmap(SlotId::ic32, b);
  s.board.offerBitmap(SlotId::ic128, big);
  s.board.offerBitmap(SlotId::ic12, solid(16, 12, PixelFormat::Bits32, {30, 20, 10, 255}));
  s.board.offerBitmap(SlotId::icNB, solid(32, 32, PixelFormat::Bits32, core::kBlack));
  core::applyFamily(s.ctx, mac::decodeRawElement(*core::findElementType("t8mk"), ByteBuffer(16384, 0x77)));
  ByteBuffer il32;
  for (auto [w, v] : {std::pair{11, 10}, std::pair{21, 20}}) {
    append(il32, {0x00, w});
    for (int i = 0; i < 7; ++i) append(il32, {0xFF, v});
    append(il32, {0xEE, v});
  }
  appendFlatPlane(il32, 1024, 30);
  ByteBuffer expected = {'i', 'l', '3', '2', 0, 0, 0, 60};
  expected = concat({expected, il32, {'l', '8', 'm', 'k', 0, 0, 4, 8}, ByteBuffer(1024, 0xFF),
                     {'i', 't', '3', '2', 0, 0, 3, 6, 0, 0, 0, 0}, flatRle(16384, {60, 50, 40, 0}),
                     {'t', '8', 'm', 'k', 0, 0, 0x40, 0x08}, alphaOf(big)});
  // The table of contents first: the type and length of each record after it, in order; those
  // records, then ic11 (ic32 as PNG) and ic12 (ic128 reduced to 64 pixels).
  const ByteBuffer family = mac::writeIcnsFamily(s.board);
  ByteBuffer heads = {'T', 'O', 'C', ' ', 0, 0, 0, 56};
  std::string codes;
  for (std::size_t at = 64; at + 8 <= family.size(); at += core::readBE32(&family[at + 4])) {
    heads.insert(heads.end(), &family[at], &family[at + 8]);
    codes += std::string(&family[at], &family[at + 4]) + " ";
  }
  EXPECT_EQ(codes, "il32 l8mk it32 t8mk ic11 ic12 ");
  EXPECT_EQ(core::readBE32(&family[4]), family.size());
  EXPECT_EQ(ByteBuffer(family.begin() + 8, family.begin() + 64), heads);
  EXPECT_EQ(ByteBuffer(family.begin() + 64, family.begin() + 64 + expected.size()), expected);
  // The 16x12 picture fills the top 12 rows of the white 16x16 control: each plane is a run of
  // 130 (FF v), one of 62 (BB v) and 64 white values (BD FF).
  expected = {'i', 'c', 'n', 's', 0, 0, 0x01, 0x2A, 'i', 's', '3', '2', 0, 0, 0, 26};
  for (int v : {10, 20, 30}) append(expected, {0xFF, v, 0xBB, v, 0xBD, 0xFF});
  expected = concat({expected, {'s', '8', 'm', 'k', 0, 0, 1, 8}, ByteBuffer(256, 0xFF)});
  EXPECT_EQ(mac::writeSlotIcns(s.board, SlotId::ic12), expected);
  for (SlotId slot : {SlotId::PB16, SlotId::PB128, SlotId::ipal256}) EXPECT_FALSE(mac::writeSlotIcns(s.board, slot));
}

// 8-bit masks at 16, 32 and 48 (128: its alpha), so that every size reads back as pattern(size);
// the large slots go in as PNG elements. The dark appearance (red and blue exchanged) is one
// nested family, the last record, listed in the TOC, and Pillow sees the outer family alone.
TEST(IcnsWrite, FamilyWithItsDarkOneAndTemplateRoundTripAndPillowReadsIt) {
  Session s, back;
  for (int size : {16, 32, 48, 128, 256, 512, 1024}) {
    s.board.offerBitmap(*core::colourSlotOf(size, size), pattern(size));
    if (size < 128)
      core::applyFamily(s.ctx, mac::decodeRawElement(*core::maskTypeForPixels(std::size_t(size) * size), alphaOf(pattern(size))));
  }
  Bitmap swapped = pattern(128);
  for (std::size_t i = 0; i < swapped.data().size(); i += 4) std::swap(swapped.data()[i], swapped.data()[i + 2]);
  s.board.editDark().offerBitmap(SlotId::ic128, swapped);
  const ByteBuffer file = mac::writeIcnsFamily(s.board);
  ByteBuffer tail = concat({{0xFD, 0xD9, 0x2F, 0xA8, 0, 0, 0, 0}, mac::writeIcnsFamily(*s.board.dark())});
  core::writeBE32(tail.data() + 4, static_cast<std::uint32_t>(tail.size()));
  ASSERT_GT(file.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), file.end() - static_cast<std::ptrdiff_t>(tail.size())));
  const auto tocEnd = file.begin() + 8 + core::readBE32(file.data() + 12);
  EXPECT_NE(std::search(file.begin() + 16, tocEnd, tail.begin(), tail.begin() + 8), tocEnd);
  core::applyFamily(back.ctx, mac::decodeIcns(file));
  ASSERT_TRUE(back.prompter.infos.empty() && back.board.dark());
  EXPECT_EQ(back.board.dark()->slot(SlotId::ic128).picture, swapped);
  for (int size : {16, 32, 48, 128, 256, 512, 1024}) {
    const SlotId colour = *core::colourSlotOf(size, size);
    EXPECT_EQ(back.picture(colour), pattern(size)) << size;
    EXPECT_TRUE(size >= 256 || (back.depth(colour) == core::depthOrdinal(PixelFormat::Bits32) &&
                                back.depth(*core::maskSlotOf(size, size)) == core::depthOrdinal(PixelFormat::Bits8))) << size;
  }
  EXPECT_EQ(mac::writeIcnsFamily(back.board), file) << "written again, the board gives the same file";
  // A slot alone: the records the family holds for it, its mask included; without a mask slot
  // the picture's alpha is the mask. A large slot alone: its one element.
  for (int size : {16, 32, 48, 128}) {
    const ByteBuffer one = *mac::writeSlotIcns(s.board, *core::colourSlotOf(size, size));
    EXPECT_NE(std::search(file.begin(), file.end(), one.begin() + 8, one.end()), file.end()) << size;
    core::IconSet bare;
    bare.offerBitmap(*core::colourSlotOf(size, size), pattern(size));
    EXPECT_EQ(mac::writeSlotIcns(bare, *core::colourSlotOf(size, size)), one) << size;
  }
  const ByteBuffer alone = *mac::writeSlotIcns(s.board, SlotId::ic512);
  EXPECT_EQ(std::string(alone.begin() + 8, alone.begin() + 12), "ic09");
  EXPECT_EQ(mac::decodeIcns(alone).pictures.at(0).bitmap, pattern(512));
  // The template element is kept byte for byte; damage inside a dark element marks the family.
  const ByteBuffer small = record("is32", flatRle(256, {1, 2, 3, 255}));
  const ByteBuffer silhouette = icnsFile({record("il32", flatRle(1024, {0, 0, 0, 255})), record("l8mk", ByteBuffer(1024, 200))});
  Session tpl, again;
  core::applyFamily(tpl.ctx, mac::decodeIcns(icnsFile({small, record("sbtp", silhouette)})));
  EXPECT_TRUE(!tpl.board.slot(SlotId::ic32).filled() && tpl.board.slot(SlotId::PB32).filled()) << "the pasteboard alone";
  const ByteBuffer written = mac::writeIcnsFamily(tpl.board), sbtp = record("sbtp", silhouette);
  EXPECT_NE(std::search(written.begin(), written.end(), sbtp.begin(), sbtp.end()), written.end());
  core::applyFamily(again.ctx, mac::decodeIcns(written));
  EXPECT_EQ(mac::writeIcnsFamily(again.board), written);
  // In a dark element: a record past its end, a record claiming more, a family nested deeper.
  ByteBuffer longer = icnsFile({small});
  core::writeBE32(longer.data() + 12, 300);
  for (const auto& [inner, damaged, pictures] : {std::tuple{icnsFile({small}), false, 2}, {ByteBuffer(small.begin(), small.end() - 1), true, 1},
                                                 {longer, true, 1}, {icnsFile({record("\xFD\xD9\x2F\xA8", icnsFile({small}))}), false, 1}}) {
    const core::DecodedFamily family = mac::decodeIcns(icnsFile({small, record("\xFD\xD9\x2F\xA8", inner)}));
    EXPECT_TRUE(family.damaged == damaged && family.pictures.size() == std::size_t(pictures) && family.messages.empty()) << inner.size();
  }
  VEXILO_REQUIRE_PILLOW();
  TempDir dir;
  writeFile(dir / "family.icns", file);
  EXPECT_EQ(pillowIcnsSizes(dir / "family.icns"), (std::vector<int>{16, 32, 48, 128, 256, 512}));
  // 16@2x, 128@2x and 256@2x are the 32, 256 and 512 pictures; 32@2x has 64 pixels.
  for (auto [size, scale, picture] : {std::tuple{16, 1, 16}, {32, 1, 32}, {48, 1, 48}, {128, 1, 128}, {256, 1, 256}, {512, 1, 512},
                                      {512, 2, 1024}, {16, 2, 32}, {32, 2, 64}, {128, 2, 256}, {256, 2, 512}}) {
    const auto pillow = decodeIcnsWithPillow(dir / "family.icns", size, scale);
    ASSERT_TRUE(pillow && pillow->width == picture) << size << "@" << scale;
    EXPECT_TRUE(picture == 64 || sameRgba(pattern(picture), *pillow)) << size << "@" << scale;
  }
}

TEST(MacSave, ForksByteForByteOneSlotAsResourceAndIcns) {
  TempDir dir;
  Session s;
  s.board.offerBitmap(SlotId::ic48, solid(48, 48, PixelFormat::Bits32, {1, 2, 3, 255}));
  const ByteBuffer icns = mac::writeIcnsFamily(s.board);
  const ByteBuffer fork = mac::writeResourceFork({{{'i', 'c', 'n', 's'}, icns}});
  s.prompter.paths = {(dir / "r.bin").string(), (dir / "b.bin").string(), (dir / "a").string()};
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveResourceFork), core::Outcome::Written);
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveBothForks), core::Outcome::Written);
  const ByteBuffer r = readFile(dir / "r.bin");
  EXPECT_EQ(core::readBE32(&r[91]), core::readBE32(&r[95])) << "creation and modification dates";
  EXPECT_EQ(undated(r), mac::macBinaryFile({}, fork, 0));
  EXPECT_EQ(undated(readFile(dir / "b.bin")), mac::macBinaryFile(icns, fork, 0));
  s.board.select(SlotId::ic48);  // one image as an icns resource: ".bin" always appended
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsResource), core::Outcome::Written);
  const ByteBuffer one = *mac::writeSlotIcns(s.board, SlotId::ic48);
  EXPECT_EQ(undated(readFile(dir / "a.bin")), mac::macBinaryFile({}, mac::writeResourceFork({{{'i', 'c', 'n', 's'}, one}}), 0));
  s.board.select(SlotId::PB32);  // no icon size: refused before any dialog
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsResource), core::Outcome::Refused);
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsIcns), core::Outcome::Refused);
  EXPECT_EQ(s.prompter.saveDialogs.size(), 3u);

  core::applyFamily(s.ctx, mac::decodeRawElement(*core::findElementType("icl8"), ByteBuffer(1024, 5)));
  s.board.select(SlotId::ic32);  // the slot icns: a cancelled dialog converts nothing
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsIcns), core::Outcome::Cancelled);
  EXPECT_EQ(s.picture(SlotId::ic32).format(), PixelFormat::Bits8);
  s.prompter.paths = {(dir / "out.icns").string()};
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveSlotAsIcns), core::Outcome::Written);
  EXPECT_EQ(readFile(dir / "out.icns"), mac::writeSlotIcns(s.board, SlotId::ic32));
  EXPECT_TRUE(s.prompter.infos.empty());
  // The resource fork and MacBinary layouts, byte for byte.
  const ByteBuffer data = counting(10000, 3);
  const ByteBuffer head = {0, 0, 1, 0, 0, 0, 0x28, 0x14, 0, 0, 0x27, 0x14, 0, 0, 0, 0x32};
  ByteBuffer layout = concat({head, ByteBuffer(240, 0), {0, 0, 0x27, 0x10}, data, head, ByteBuffer(8, 0)});
  append(layout, {0x00, 0x1C, 0x00, 0x32, 0x00, 0x00, 'i', 'c', 'n', 's', 0x00, 0x00, 0x00, 0x0A, 0xBF, 0xB9,
                  0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(mac::writeResourceFork({{{'i', 'c', 'n', 's'}, data}}), layout);
  const ByteBuffer bin = mac::macBinaryFile(ByteBuffer(130, 1), ByteBuffer(5, 2), 0x01020304);
  layout.assign(128, 0);
  std::memcpy(&layout[1], "\x05Icon\r", 6);
  std::memcpy(&layout[65], "ICNSMACS\x40", 9);
  layout[86] = 130, layout[90] = 5;
  for (std::size_t at : {91, 95}) std::memcpy(&layout[at], "\x01\x02\x03\x04", 4);
  EXPECT_EQ(bin, concat({layout, ByteBuffer(130, 1), ByteBuffer(126, 0), ByteBuffer(5, 2), ByteBuffer(123, 0)}));
  EXPECT_TRUE(mac::isMacBinary(std::span<const std::uint8_t, 128>(bin.data(), 128), bin.size()));
}

TEST(MacSave, CustomIconLayoutAndItsMaskByRecordedDepth) {
  TempDir dir;
  Session s;
  Bitmap picture = solid(32, 32, PixelFormat::Bits32, core::kWhite);  // ic32: white, a red line in row 10 from 4 to 19, 8-bit
  for (int x = 4; x < 20; ++x) picture.setPixel(x, 10, {0, 0, 255, 255});
  picture.convertTo(PixelFormat::Bits8);
  s.board.offerBitmap(SlotId::ic32, picture);
  s.board.offerBitmap(SlotId::ic48, solid(48, 48, PixelFormat::Bits32, {1, 2, 3, 255}));
  ByteBuffer bits(128, 0);  // the line keyed on white, the image and its mask the same bitmap
  bits[40] = 0x0F, bits[41] = 0xFF, bits[42] = 0xF0;
  const ByteBuffer icnElement = record("ICN#", concat({bits, bits}));
  ByteBuffer icl8 = concat({{'i', 'c', 'l', '8', 0, 0, 4, 8}, ByteBuffer(1024, 0)});  // white 0, red 35
  std::fill_n(icl8.begin() + 8 + 10 * 32 + 4, 16, 35);
  s.prompter.paths = {(dir / "Icon.bin").string(), (dir / "none.bin").string()};
  EXPECT_EQ(test::runSave(s.ctx, core::Command::SaveCustomIcon), core::Outcome::Written);
  EXPECT_EQ(s.depth(SlotId::im32), 1) << "the keyed mask is recorded as the 1-bit picture it is";
  EXPECT_EQ(s.picture(SlotId::im32).pixel(4, 10), core::kBlack);
  ByteBuffer icns = concat({{'i', 'c', 'n', 's', 0, 0, 0, 0}, icnElement, icl8});
  mac::writeElement32(s.board, icns, SlotId::ic32, 32, SlotId::im32);
  mac::writeElement32(s.board, icns, SlotId::ic48, 48, SlotId::im48);
  core::writeBE32(&icns[4], static_cast<std::uint32_t>(icns.size()));
  const ByteBuffer fork = mac::writeResourceFork({{{'i', 'c', 'l', '8'}, ByteBuffer(icl8.begin() + 8, icl8.end())},
                                                  {{'I', 'C', 'N', '#'}, concat({bits, bits})},
                                                  {{'i', 'c', 'n', 's'}, icns}});
  EXPECT_EQ(undated(readFile(dir / "Icon.bin")), mac::macBinaryFile(icns, fork, 0));
  // Widened to 32 bits by that save, ic32 (recorded 8-bit) is still keyed on white; a 1-bit
  // im32 widened the same way still gives black as opaque.
  s.board.wipeSlot(SlotId::im32);
  EXPECT_EQ(mac::buildIcnElement(s.board), icnElement);
  s.board.wipeSlot(SlotId::im32);
  ByteBuffer pair(256, 0);
  pair[128 + 5] = 0x3C;
  core::applyFamily(s.ctx, mac::decodeRawElement(*core::findElementType("ICN#"), pair));
  const auto fromPair = mac::buildIcnElement(s.board);
  ByteBuffer alpha(1024, 0), before, after;  // as the 32-bit element's mask, opaque is 255
  std::fill_n(alpha.begin() + 32 + 10, 4, 255);
  mac::encodeElement32(s.board, SlotId::ic32, SlotId::im32, 32, before);
  mac::prepareIcnsFamily(s.board);  // what saving the family leaves
  ASSERT_EQ(s.picture(SlotId::im32).format(), PixelFormat::Bits32);
  mac::encodeElement32(s.board, SlotId::ic32, SlotId::im32, 32, after);
  EXPECT_EQ(before, alpha);
  EXPECT_EQ(after, alpha);
  EXPECT_EQ(mac::buildIcnElement(s.board), fromPair);
  EXPECT_EQ((*fromPair)[8 + 5], 0x3C);
  EXPECT_EQ((*fromPair)[8 + 6], 0x00);
  Session empty;  // no 32x32 picture at all: message 6100, no file
  empty.prompter.paths.push_back((dir / "none.bin").string());
  EXPECT_EQ(test::runSave(empty.ctx, core::Command::SaveCustomIcon), core::Outcome::Refused);
  EXPECT_EQ(empty.prompter.infos, std::vector<std::string>{"No contents for the 32*32 icon (neither color or B&W). Aborting."});
  EXPECT_EQ(empty.prompter.kinds, std::vector<core::MessageKind>{core::MessageKind::Warning});
  EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));
}
