// The pop-up's edits of one slot: masks cut from colour images, premultiplication, turns and
// flips, colour depths and colour counts.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <tuple>

#include "imageops/colour_depth.h"
#include "imageops/masks.h"
#include "imageops/premultiply.h"
#include "imageops/rotation.h"
#include "support/pictures.h"

using namespace vexilo;
using core::Bgra;
using core::Bitmap;
using core::SlotId;
using F = core::PixelFormat;
using imageops::Turn;

TEST(Masks, KeyedOnWhiteBelowThirtyTwoBitsAndCutFromAlphaAbove) {
  core::IconSet board;
  Bitmap keyed(16, 12, F::Bits24);  // the mini icon
  keyed.fill(core::kWhite);
  keyed.setPixel(5, 5, {254, 255, 255, 255});  // almost white is not white
  board.offerBitmap(SlotId::ic12, keyed);
  Bitmap alpha(32, 32, F::Bits32);  // alpha 0, 17, 34 ... along row 0
  for (int x = 0; x < 16; ++x) alpha.setPixel(x, 0, {9, 9, 9, static_cast<std::uint8_t>(x * 17)});
  board.offerBitmap(SlotId::ic32, alpha);
  board.offerBitmap(SlotId::ic128, alpha);
  const Bitmap before = *board.slot(SlotId::ic12).picture;
  imageops::createAllMasks(board);
  for (SlotId none : {SlotId::ic128, SlotId::imNB}) imageops::createMask(board, none);  // the 128 pair has none
  for (SlotId none : {SlotId::im128, SlotId::imNB, SlotId::im16}) EXPECT_FALSE(board.slot(none).picture);
  EXPECT_EQ(*board.slot(SlotId::ic12).picture, before) << "the colour image is never changed";

  const core::Slot& mini = board.slot(SlotId::im12);
  EXPECT_EQ(mini.depth, 1) << "a keyed mask is a two-colour picture too";
  for (auto [x, y, level] : {std::tuple{5, 5, 255}, {0, 0, 0}, {6, 5, 0}, {0, 14, 0}})
    EXPECT_EQ(imageops::maskLevel(*mini.picture, x, y), level) << x << "," << y;
  const core::Slot& cut = board.slot(SlotId::im32);
  EXPECT_TRUE(cut.depth == 1 && cut.picture->format() == F::Bits1);
  for (int x = 0; x < 17; ++x)  // any alpha at all is opaque
    EXPECT_EQ(cut.picture->pixel(x, 0), x == 0 || x == 16 ? core::kWhite : core::kBlack) << x;
  EXPECT_EQ(core::alphaLevels(alpha).index(15, 0), 255);
  Bitmap inverted = *cut.picture;
  imageops::invertMask(inverted);
  EXPECT_TRUE(inverted.pixel(0, 0) == core::kBlack && inverted.pixel(1, 0) == core::kWhite);
}

TEST(Premultiply, EveryColourAndAlphaRoundsDownAndSaturates) {
  // Column: channel value c, row: alpha; the three channels hold c, 255 - c and c / 2.
  Bitmap b(256, 256, F::Bits32);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      b.setPixel(c, a, {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2), std::uint8_t(a)});
  Bitmap multiplied = b, back = b;
  imageops::premultiply(multiplied);
  imageops::unpremultiply(back);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      for (auto channel : {&Bgra::blue, &Bgra::green, &Bgra::red}) {
        const int v = b.pixel(c, a).*channel;
        ASSERT_EQ(multiplied.pixel(c, a).*channel, a == 0 ? v : v * a / 255) << v << " at " << a;
        ASSERT_EQ(back.pixel(c, a).*channel, a == 0 ? v : std::min(255, v * 255 / a)) << v << " at " << a;
        ASSERT_EQ(multiplied.pixel(c, a).alpha + back.pixel(c, a).alpha, 2 * a);
      }
}

// The pixel of a w x h picture that lands at (x, y) of the turned one: clockwise, the left
// column becomes the top row read right to left. A quarter turn is built h x w and copied back
// from the top-left corner: the picture keeps its size and the part the turned one does not
// cover keeps its pixels.
TEST(Rotation, EveryPixelLandsWhereTheTurnSendsItAlphaIncluded) {
  for (auto [w, h] : {std::pair{5, 5}, {4, 7}, {7, 4}})
    for (Turn how : {Turn::Right, Turn::Left, Turn::Half, Turn::FlipHorizontal, Turn::FlipVertical}) {
      const Bitmap p = test::pattern(w, h);
      Bitmap r = p;
      imageops::turn(r, how);
      ASSERT_TRUE(r.width() == w && r.height() == h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::pair<int, int> sources[] = {{w - 1 - x, h - 1 - y}, {y, h - 1 - x}, {w - 1 - y, x},
                                                 {w - 1 - x, y}, {x, h - 1 - y}};  // in Turn's order
          const auto [sx, sy] = sources[static_cast<int>(how)];
          const bool uncovered = (how == Turn::Right || how == Turn::Left) && (x >= h || y >= w);
          ASSERT_EQ(r.pixel(x, y), uncovered ? p.pixel(x, y) : p.pixel(sx, sy))
              << static_cast<int>(how) << " " << w << "x" << h << " at " << x << "," << y;
        }
    }
  // The hotspot (3, 5) of a 16-pixel picture moves with its pixel.
  core::IconSet board;
  for (auto [how, x, y] : {std::tuple{Turn::Half, 12, 10}, {Turn::Right, 10, 3}, {Turn::Left, 5, 12},
                           {Turn::FlipHorizontal, 12, 5}, {Turn::FlipVertical, 3, 10}}) {
    board.offerBitmap(SlotId::ic16, test::pattern(16, 16), core::Hotspot{3, 5});
    imageops::turnSlot(board, SlotId::ic16, how);
    EXPECT_EQ(board.slot(SlotId::ic16).hotspot, (core::Hotspot{x, y})) << static_cast<int>(how);
    board.wipeSlot(SlotId::ic16);
  }
}

// On a slot, premultiplication and turns widen an 8-bit picture to 32 bits and keep the depth it
// was recorded with; an empty slot stays empty. Row y of the result comes from row `fromY`.
TEST(SlotEdits, WidenThePictureKeepItsDepthAndLeaveAnEmptySlotEmpty) {
  const Bitmap eight = test::pattern(16, 16, F::Bits8);
  const std::tuple<const char*, std::function<void(core::IconSet&, SlotId)>, int> edits[] = {
      {"premultiply", imageops::premultiplySlot, 0},  // opaque pixels keep their colour
      {"unpremultiply", imageops::unpremultiplySlot, 0},
      {"flip", [](core::IconSet& b, SlotId id) { imageops::turnSlot(b, id, Turn::FlipVertical); }, 15}};
  for (const auto& [name, edit, fromY] : edits) {
    core::IconSet board;
    board.offerBitmap(SlotId::ic16, eight);
    edit(board, SlotId::ic16);
    edit(board, SlotId::ic32);
    const Bitmap& p = *board.slot(SlotId::ic16).picture;
    EXPECT_TRUE(!board.slot(SlotId::ic32).picture && p.format() == F::Bits32 && board.slot(SlotId::ic16).depth == 3) << name;
    for (int y : {0, 4}) EXPECT_EQ(p.pixel(3, y), eight.pixel(3, fromY ? fromY - y : y)) << name;
  }
  // Each premultiplication works on the last one's result.
  core::IconSet board;
  board.offerBitmap(SlotId::ic32, test::solid(32, 32, F::Bits32, {200, 100, 50, 128}));
  for (auto apply : {imageops::premultiplySlot, imageops::premultiplySlot, imageops::unpremultiplySlot})
    apply(board, SlotId::ic32);
  EXPECT_EQ(board.slot(SlotId::ic32).picture->pixel(0, 0), (Bgra{99, 49, 23, 128}));  // 50, 25, 12 after the second
}

// Random channels of `levels` evenly spaced values each.
static Bitmap noise(int w, int h, F format, unsigned seed, int levels) {
  std::mt19937 random(seed);
  auto channel = [&] { return static_cast<std::uint8_t>(random() % levels * 255 / (levels - 1)); };
  Bitmap b(w, h, F::Bits32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, {channel(), channel(), channel(), channel()});
  b.convertTo(format);
  return b;
}

// The Color Depth submenu's checks, depth conversions of a slot and colour counting.
TEST(ColourDepth, MenuConversionsAndColourCounts) {
  core::IconSet board;
  core::Slot& slot = board.slot(SlotId::ic32);
  EXPECT_EQ(imageops::depthMenuChoice(board, SlotId::ic32), std::nullopt);
  for (F f : {F::Bits1, F::Bits4, F::Bits8, F::Bits15, F::Bits16, F::Bits24, F::Bits32}) {
    board.wipeSlot(SlotId::ic32);
    const Bitmap p = noise(32, 32, f, 1, 4);
    board.offerBitmap(SlotId::ic32, p);
    const F shown = f == F::Bits1 || f == F::Bits4 || f == F::Bits8 ? f : F::Bits32;  // the others are widened
    EXPECT_TRUE(imageops::depthMenuChoice(board, SlotId::ic32) == shown && slot.picture->format() == shown);
    EXPECT_TRUE(slot.picture->pixel(5, 7) == p.pixel(5, 7) && slot.depth == core::depthOrdinal(f));
  }
  const Bitmap source = noise(48, 48, F::Bits32, 3, 6);
  const core::Bgra p = source.pixel(3, 4);
  const std::pair<F, const core::Palette*> cases[] = {
      {F::Bits8, &core::macPalette256()}, {F::Bits4, &core::macPalette16()}, {F::Bits1, &core::monoPalette()}};
  for (auto [f, palette] : cases) {
    slot.picture = source;
    imageops::convertSlot(board, SlotId::ic32, f);
    EXPECT_EQ(slot.picture->palette(), *palette);
    EXPECT_EQ(slot.depth, 7) << "the recorded depth stays";
    EXPECT_EQ(slot.picture->index(3, 4), core::nearestIndex(*palette, {p.red, p.green, p.blue}));
  }
  imageops::convertSlot(board, SlotId::ic16, F::Bits8);
  EXPECT_FALSE(board.slot(SlotId::ic16).picture);
  // Distinct colours, alpha ignored, at every size.
  unsigned seed = 10;
  for (auto [w, h] : {std::pair{1, 1}, {12, 16}, {64, 65}, {128, 128}, {320, 328}})
    for (int levels : {2, 5, 256})
      for (F f : {F::Bits24, F::Bits32}) {
        const Bitmap b = noise(w, h, f, ++seed, levels);
        std::set<std::tuple<int, int, int>> colours;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) colours.insert({b.pixel(x, y).blue, b.pixel(x, y).green, b.pixel(x, y).red});
        EXPECT_EQ(imageops::countColours(b), int(colours.size())) << w << "x" << h << " " << levels;
      }
  for (F indexed : {F::Bits8, F::Bits16}) EXPECT_EQ(imageops::countColours(Bitmap(4, 4, indexed)), -1) << "not counted";
  EXPECT_EQ(imageops::countSlotColours(board, SlotId::ic128), 0);
  board.offerBitmap(SlotId::ic128, test::solid(128, 128, F::Bits1, core::kBlack));
  EXPECT_EQ(imageops::countSlotColours(board, SlotId::ic128), 1);
  EXPECT_EQ(board.slot(SlotId::ic128).picture->format(), F::Bits32) << "widened first";
}
