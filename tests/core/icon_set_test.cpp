// The board: the depth rule, pasteboard placement, drawing into slots; and the slot and element
// type tables it is built on.
#include <gtest/gtest.h>

#include "core/element_types.h"
#include "core/icon_set.h"
#include "support/pictures.h"

using namespace vexilo::core;
using vexilo::test::solid;
using F = PixelFormat;
using S = SlotId;

// Channels run blue, green, red, alpha; kHalfGreen's alpha of 128 shows whether a stored picture
// keeps its alpha instead of being blended over white.
static constexpr Bgra kRed{0, 0, 255, 255}, kBlue{255, 0, 0, 255}, kHalfGreen{0, 200, 0, 128};

TEST(IconSet, ASlotKeepsTheDeepestPictureOfEqualDepthsTheFirstAtItsTopLeft) {
  IconSet set;
  const Bitmap eight = solid(32, 32, F::Bits8, kRed), eightBlue = solid(32, 32, F::Bits8, kBlue);
  const Bitmap deep = solid(32, 32, F::Bits32, kHalfGreen), mono = solid(32, 32, F::Bits1, kBlue);
  // Each step offers a picture to ic32, then names what the slot must hold and its recorded depth.
  // 8-bit gives 3, and an equal depth keeps the first picture. 32-bit gives 7 and replaces it, and
  // a shallower picture afterwards changes nothing.
  const struct { const Bitmap& offered; const Bitmap& kept; int depth; } steps[] = {
      {eight, eight, 3}, {eightBlue, eight, 3}, {deep, deep, 7}, {eight, deep, 7}};
  for (const auto& s : steps) {  // alpha stored, not blended
    set.offerBitmap(S::ic32, s.offered);
    EXPECT_TRUE(*set.slot(S::ic32).picture == s.kept && set.slot(S::ic32).depth == s.depth) << s.depth;
  }
  EXPECT_EQ(set.cursor(S::PB32).count, 4) << "the pasteboard receives every picture";
  set.wipeSlot(S::ic32);
  EXPECT_FALSE(set.slot(S::ic32).filled() || set.slot(S::ic32).picture);
  set.offerBitmap(S::ic32, mono);  // after a wipe any depth is taken
  EXPECT_EQ(*set.slot(S::ic32).picture, mono);
  // Pictures of other sizes cover the top-left in a layout that holds them.
  set.offerBitmap(S::ic12, solid(16, 12, F::Bits8, kRed));  // in its 16x16 control, white below
  const Bitmap& mini = *set.slot(S::ic12).picture;
  // The 16x12 red picture fills rows 0 to 11; row 12 onward is the white of the 16x16 layout.
  EXPECT_TRUE(mini.width() == 16 && mini.height() == 16 && mini.format() == F::Bits8 && mini.pixel(15, 11) == kRed &&
              mini.pixel(0, 12) == kWhite);
  const Bitmap blue4 = solid(8, 8, F::Bits4, kBlue);  // another palette: the slot turns 32-bit
  set.drawIntoSlot(S::ic12, blue4);
  // After the draw the slot is 32-bit, and (7,7), the last pixel the 8x8 picture covers, takes
  // that picture's colour.
  EXPECT_TRUE(mini.format() == F::Bits32 && mini.pixel(7, 7) == blue4.pixel(0, 0));
  // Outside the 8x8 square the earlier content stays: red at (8,8) inside the old 16x12 picture,
  // white at (8,12) below it.
  EXPECT_TRUE(mini.pixel(8, 8) == kRed && mini.pixel(8, 12) == kWhite);
  set.wipeSlot(S::ic32);
  set.offerBitmap(S::ic32, solid(24, 24, F::Bits32, kHalfGreen));
  const Bitmap& p32 = *set.slot(S::ic32).picture;
  EXPECT_TRUE(p32.pixel(23, 23) == kHalfGreen && p32.pixel(24, 0) == kWhite) << "alpha kept, white around";
  set.offerBitmap(S::ic128, vexilo::test::pattern(640, 480, F::Bits24));
  EXPECT_EQ(*set.slot(S::ic128).picture, vexilo::test::pattern(128, 128, F::Bits24)) << "clipped";
  // All alpha 0: a whole picture is stored as it is, part of a larger one opaque, as shown.
  const Bitmap clear = solid(16, 16, F::Bits32, {10, 20, 30, 0});
  set.offerBitmap(S::ic16, clear);
  // The 16x12 transparent picture fills only part of the 16x16 ic12 layout, so its pixels are
  // stored with alpha 255, as (3,3) shows.
  set.offerBitmap(S::ic12, solid(16, 12, F::Bits32, {10, 20, 30, 0}));
  EXPECT_EQ(*set.slot(S::ic16).picture, clear);
  EXPECT_EQ(set.slot(S::ic12).picture->pixel(3, 3), (Bgra{10, 20, 30, 255}));
}

TEST(IconSet, PasteboardCellsFillRowsByWidthClassThenStopWhenFull) {
  IconSet set;
  // 17 cells a row (2 + 16 * 18 + 16 = 306 <= 320), 18 rows (2 + 17 * 18 + 16 = 324 <= 328).
  for (auto [count, x, y] : {std::tuple{1, 2, 2}, {2, 20, 2}, {17, 290, 2}, {18, 2, 20}, {306, 290, 308}}) {
    while (set.cursor(S::PB16).count < count) set.addToPasteboard(solid(16, 16, F::Bits32, kRed));
    // The cursor holds the last cell filled. Picture n lands in column (n-1)%17 and row (n-1)/17,
    // at 2 plus 18 per step, so picture 18 opens row two at (2,20) and picture 306 takes
    // (290,308).
    EXPECT_TRUE(set.cursor(S::PB16).x == x && set.cursor(S::PB16).y == y) << count;
  }
  const Bitmap full = *set.slot(S::PB16).picture;
  // Red at the corners of cell 2, (20,2) and (35,17), and at the far corner (305,323) of the last
  // cell; cream in the 2-pixel gaps and past the last column.
  for (auto [x, y] : {std::pair{20, 2}, {35, 17}, {305, 323}}) EXPECT_EQ(full.pixel(x, y), kRed);
  for (auto [x, y] : {std::pair{19, 2}, {36, 2}, {5, 19}, {306, 309}}) EXPECT_EQ(full.pixel(x, y), kCream);
  set.addToPasteboard(solid(16, 16, F::Bits32, kBlue));
  // A 307th picture has no cell: the count stays 306 and the sheet is unchanged.
  EXPECT_TRUE(set.cursor(S::PB16).count == 306 && *set.slot(S::PB16).picture == full);
  for (F f : {F::Bits4, F::Bits32, F::Bits1}) set.addToPasteboard(solid(24, 24, f, kRed));
  for (int i = 0; i < 5; ++i) set.addToPasteboard(solid(128, 128, F::Bits8, kBlue));
  EXPECT_EQ(set.slot(S::PB32).depth, 7) << "the deepest picture it holds";
  EXPECT_EQ(set.cursor(S::PB128).count, 4) << "two cells a row, two rows";
  // Reset: cream sheets with black lines at y = 2 + k * step, cursors back at (2, 2).
  set.resetPasteboard();
  for (S pb : kPasteboards)
    EXPECT_TRUE(set.slot(pb).depth == 0 && set.cursor(pb).count == 0 && set.cursor(pb).x == 2 &&
                set.cursor(pb).y == 2);
  const Bitmap &pb16 = *set.slot(S::PB16).picture, &pb128 = *set.slot(S::PB128).picture;
  EXPECT_TRUE(pb16.width() == 320 && pb16.height() == 328);
  // Lines run the full width at y = 20 and 38, a step of 18, and at 326, where k is 18.
  for (auto [x, y] : {std::pair{0, 20}, {319, 38}, {0, 326}}) EXPECT_EQ(pb16.pixel(x, y), kBlack) << y;
  for (int y : {2, 19, 21, 327}) EXPECT_EQ(pb16.pixel(319, y), kCream) << y;
  EXPECT_TRUE(pb128.pixel(100, 132) == kBlack && pb128.pixel(100, 262) == kBlack && pb128.pixel(100, 131) == kCream);
}

TEST(Slots, SizesFindTheirSlotsWidthsTheirPasteboardAndElementTypesTheirSlots) {
  for (const SlotInfo& s : slotTable())
    EXPECT_TRUE(slotFromName(s.name) == s.id && slotInfo(s.partner).partner == s.id) << s.name;
  const struct { int w, h; std::optional<S> colour, mask; } sizes[] = {
      {16, 12, S::ic12, S::im12}, {16, 16, S::ic16, S::im16}, {48, 48, S::ic48, S::im48}, {128, 128, S::ic128, S::im128},
      {256, 256, S::ic256, {}}, {1024, 1024, S::ic1024, {}}, {512, 256, {}, {}},
      {12, 16, {}, {}}, {24, 24, {}, {}}, {320, 328, {}, {}}};
  // Only the listed sizes map to slots; 256 and 1024 have colour slots alone, and a swapped 12x16
  // or the 320x328 pasteboard size has none.
  for (const auto& c : sizes)
    EXPECT_TRUE(colourSlotOf(c.w, c.h) == c.colour && maskSlotOf(c.w, c.h) == c.mask) << c.w << "x" << c.h;
  const std::pair<int, std::optional<S>> widths[] = {{0, {}}, {15, {}}, {17, {}}, {23, {}}, {24, S::PB32},
      {33, {}}, {40, S::PB48}, {64, S::PB128}, {80, S::PB128}, {127, {}}, {129, {}}};
  // Among these widths only 24, 40, 64 and 80 have a width class, and each class names the
  // pasteboard it fills.
  for (auto [w, pasteboard] : widths)
    EXPECT_EQ(widthClassOf(w) ? std::optional(widthClassOf(w)->pasteboard) : std::nullopt, pasteboard) << w;
  // Every element type is found by its code and shape and feeds the slot of its size.
  for (const ElementType& t : elementTypes()) {
    EXPECT_EQ(findElementType(t.name()), &t);
    if (t.role == ElementRole::Container || t.role == ElementRole::Encoded || t.role >= ElementRole::Ignored) continue;
    EXPECT_EQ(findElementType(t.role, t.bits, t.width, t.height), &t);
    const bool colour = t.role == ElementRole::Colour;
    const auto mask = t.index == 1 ? S::imNB : maskSlotOf(t.width, t.height);  // ICN# feeds imNB
    EXPECT_EQ(colour ? t.image : t.mask, colour ? colourSlotOf(t.width, t.height) : mask) << t.name();
  }
  // Codes match byte for byte and at full length: lower case, three or five characters and an
  // unknown code all fail.
  for (std::string_view bad : {"icn#", "ICN", "ICN##", "il33"}) EXPECT_FALSE(findElementType(bad));
  // 192 and 2304, the pixel counts of 16x12 and 48x48, give the mask types coded m8mk and h8mk.
  for (auto [n, code] : {std::pair<std::size_t, std::string_view>{192, "m8mk"}, {2304, "h8mk"}, {512, ""}})
    EXPECT_EQ(maskTypeForPixels(n), findElementType(code)) << n;
}
