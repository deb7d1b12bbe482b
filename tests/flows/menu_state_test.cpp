// The enabling rules of the menus, each moment the window refreshes its items, as tables: the
// board's pictures, the tab shown and the clipboard in, the items set and their states out.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "flows/commands.h"
#include "flows/menu_state.h"

using namespace vexilo::core;

namespace {

// A picture of the slot's control size and that format; ordinal -1 stands for a pasted
// picture of a format the board has none for (a picture recorded with depth -1).
struct Picture {
  SlotId slot;
  int ordinal;
};

// Writes blank pictures straight into the slots, bypassing offerBitmap. No depth rule applies,
// pasteboards stay empty unless listed, and the recorded depth is exactly the ordinal.
IconSet boardWith(const std::vector<Picture>& pictures) {
  IconSet board;
  for (const auto& [id, ordinal] : pictures) {
    const SlotSize size = controlSize(id);
    // A negative ordinal still needs a real format, so ordinal 7 is used while the depth keeps -1.
    const auto format = static_cast<PixelFormat>(ordinal < 0 ? 7 : ordinal);
    board.slot(id).picture = Bitmap(size.width, size.height, format);
    board.slot(id).depth = ordinal;
  }
  return board;
}

using enum Command;

// The items set: those enabled, then those disabled.
struct Expected {
  std::vector<Command> on, off;
};

// A command listed in both vectors ends up disabled, since off is written last.
std::map<Command, bool> asMap(const Expected& expected) {
  std::map<Command, bool> items;
  for (Command c : expected.on) items[c] = true;
  for (Command c : expected.off) items[c] = false;
  return items;
}

std::map<Command, bool> asMap(const ItemStates& states) {
  std::map<Command, bool> items;
  // A rule must set each item only once; a repeat fails here, and emplace keeps the first state.
  for (const ItemState& s : states) EXPECT_TRUE(items.emplace(s.item, s.enabled).second) << s.item;
  return items;
}

constexpr auto B = MainTab::Board, P = MainTab::Pasteboard, L = MainTab::Palettes, G = MainTab::Large;

struct Case {
  std::vector<Picture> pictures;
  MainTab tab;
  bool clipboard;
  SlotId slot;  // the pop-up's slot, or the visible pasteboard for the menus
  Expected expected;
};

// Whole maps are compared, so an item the rule sets but the row omits, or the reverse, fails as
// surely as a wrong state.
void check(const std::vector<Case>& cases, ItemStates (*rule)(const MenuInput&, SlotId)) {
  for (const Case& c : cases) {
    const IconSet board = boardWith(c.pictures);
    SCOPED_TRACE(slotName(c.slot));
    // The visible slot goes both into MenuInput and as the second argument; the file and edit
    // adapters ignore the second.
    EXPECT_EQ(asMap(rule({board, c.tab, c.slot, c.clipboard}, c.slot)), asMap(c.expected));
  }
}

}  // namespace

TEST(MenuState, FileAndEditMenus) {
  // Adapters give the single-argument file and edit rules the signature check expects.
  const auto file = [](const MenuInput& in, SlotId) { return fileMenuStates(in); };
  const auto edit = [](const MenuInput& in, SlotId) { return editMenuStates(in); };
  // Save stays off with an empty board or with only PB16 and ipal256 filled. It is on with a board
  // picture on any tab, depth -1 and ic512 included.
  std::vector<Case> saving = {{{}, B, true, SlotId::PB16, {{}, {SaveMenu}}},
                              {{{SlotId::PB16, 7}, {SlotId::ipal256, 3}}, B, false, SlotId::PB16, {{}, {SaveMenu}}},
                              {{{SlotId::ic16, 3}}, P, false, SlotId::PB16, {{SaveMenu}, {}}},  // any tab
                              {{{SlotId::im12, -1}}, L, false, SlotId::PB16, {{SaveMenu}, {}}},
                              {{{SlotId::ic512, 7}}, G, false, SlotId::PB16, {{SaveMenu}, {}}}};
  // Each board slot alone enables Save.
  for (SlotId id : kBoardSlots) saving.push_back({{{id, 1}}, B, false, SlotId::PB16, {{SaveMenu}, {}}});
  check(saving, file);
  // On the Board tab Cut and Copy stay on, Paste follows the clipboard, and CreateAllMasks and
  // WipeOut follow board pictures. Copy is not set on the Pasteboard and Palettes tabs. There,
  // WipeOut follows the visible PB32 rather than PB16, and CreateAllSizes turns on with ic32 at
  // depth 7.
  check({{{}, B, false, SlotId::PB16, {{Cut, Copy}, {CreateAllMasks, WipeOut, Paste, CreateAllSizes}}},
         {{}, B, true, SlotId::PB16, {{Cut, Copy, Paste}, {CreateAllMasks, WipeOut, CreateAllSizes}}},
         {{{SlotId::im128, 1}}, B, false, SlotId::PB16, {{Cut, Copy, CreateAllMasks, WipeOut}, {Paste, CreateAllSizes}}},
         {{{SlotId::PB32, 7}}, P, true, SlotId::PB32, {{WipeOut}, {CreateAllMasks, Cut, Paste, CreateAllSizes}}},
         {{{SlotId::PB16, 7}, {SlotId::ic32, 7}}, P, true, SlotId::PB32, {{CreateAllSizes}, {CreateAllMasks, Cut, Paste, WipeOut}}},
         {{{SlotId::ic32, 7}, {SlotId::ipal16, 7}}, L, true, SlotId::PB16, {{CreateAllSizes}, {CreateAllMasks, WipeOut, Cut, Paste}}},
         {{{SlotId::ic32, 7}}, G, true, SlotId::PB16, {{Cut, Copy, Paste, CreateAllSizes}, {CreateAllMasks, WipeOut}}},
         {{{SlotId::ic1024, 7}}, G, false, SlotId::PB16, {{Cut, Copy, WipeOut, CreateAllSizes}, {CreateAllMasks, Paste}}}},
        edit);
}

TEST(MenuState, PopupMenu) {
  // The pop-up sets these twelve items; a row lists those it enables, in groups.
  const std::vector<Command> cut = {Cut, PopupCut}, paste = {Paste, PopupPaste},
                             held = {Copy, PopupCopy, SaveImageMenu, RotationMenu, CountColours, ColourDepthMenu};
  // Joins the groups into the enabled list; the disabled list is filled in afterwards.
  const auto with = [](std::initializer_list<std::vector<Command>> groups) {
    std::vector<Command> items;
    for (const auto& group : groups) items.insert(items.end(), group.begin(), group.end());
    return Expected{items, {}};
  };
  const Expected all = with({cut, held, paste, {CreateMask, PremultiplicationMenu}});
  // Cut is on for every slot on the Board and Large tabs, even an empty one, and held items need a
  // picture. CreateMask is on for ic12, ic16, ic32 and ic48 and for the empty masks, but not for
  // ic128, im128, icNB, imNB or ic256. Premultiplication needs depth 7 outside the masks, and
  // Paste needs the clipboard on a tab that has Cut.
  std::vector<Case> cases = {
      {{}, B, false, SlotId::ic32, with({cut})},
      {{{SlotId::ic32, 7}}, B, true, SlotId::ic32, all},
      {{{SlotId::ic48, 6}}, B, true, SlotId::ic48, with({cut, held, paste, {CreateMask}})},
      {{{SlotId::ic12, 1}}, B, false, SlotId::ic12, with({cut, held, {CreateMask}})},
      {{{SlotId::ic16, 7}}, B, false, SlotId::im16, with({cut, {CreateMask}})},  // a mask, even empty
      {{}, B, false, SlotId::im48, with({cut, {CreateMask}})},
      {{}, B, false, SlotId::im32, with({cut, {CreateMask}})},
      {{}, B, false, SlotId::im12, with({cut, {CreateMask}})},
      {{{SlotId::ic128, 7}}, B, false, SlotId::ic128, with({cut, held, {PremultiplicationMenu}})},
      {{{SlotId::im128, 1}}, B, false, SlotId::im128, with({cut, held})},
      {{{SlotId::icNB, 1}}, B, true, SlotId::icNB, with({cut, held, paste})},
      {{{SlotId::imNB, 1}}, B, false, SlotId::imNB, with({cut, held})},
      {{{SlotId::ic32, -1}}, B, false, SlotId::ic32, with({cut, held, {CreateMask}})},
      {{{SlotId::PB16, 7}}, P, true, SlotId::PB16, with({held, {PremultiplicationMenu}})},
      {{{SlotId::ic16, 7}}, L, true, SlotId::ic16, with({held, {CreateMask, PremultiplicationMenu}})},
      {{{SlotId::ic256, 7}}, G, true, SlotId::ic256, with({cut, held, paste, {PremultiplicationMenu}})},
  };
  // Each of the twelve items a row does not enable is added to its disabled list, so every row
  // states all twelve.
  for (Case& c : cases)
    for (Command item : all.on)
      if (std::find(c.expected.on.begin(), c.expected.on.end(), item) == c.expected.on.end())
        c.expected.off.push_back(item);
  check(cases, popupStates);
}

TEST(MenuState, CustomIconAndTabChanges) {
  const std::vector<Picture> both = {{SlotId::ic32, 1}, {SlotId::ic48, 2}};
  // SaveCustomIcon is on only when the visible slot is ic32 or ic48 and both hold pictures; rows
  // five and six each lack one of them. The slot-saving items stay on even for an empty ic16 or a
  // mask.
  check({{both, B, false, SlotId::ic32, {{SaveCustomIcon, SaveSlotAsResource, SaveSlotAsIco}, {}}},
         {both, B, false, SlotId::ic48, {{SaveCustomIcon, SaveSlotAsResource, SaveSlotAsIco}, {}}},
         {both, B, false, SlotId::ic16, {{SaveSlotAsResource, SaveSlotAsIco}, {SaveCustomIcon}}},
         {both, B, false, SlotId::im32, {{SaveSlotAsResource, SaveSlotAsIco}, {SaveCustomIcon}}},
         {{{SlotId::ic32, 7}, {SlotId::im48, 1}}, B, false, SlotId::ic32, {{SaveSlotAsResource, SaveSlotAsIco}, {SaveCustomIcon}}},
         {{{SlotId::ic48, 7}, {SlotId::ic128, 7}}, B, false, SlotId::ic48, {{SaveSlotAsResource, SaveSlotAsIco}, {SaveCustomIcon}}},
         // The large slots: no resource form, and only 256 pixels make a Windows icon.
         {both, G, false, SlotId::ic256, {{SaveSlotAsIco}, {SaveCustomIcon, SaveSlotAsResource}}},
         {both, G, false, SlotId::ic512, {{}, {SaveCustomIcon, SaveSlotAsResource, SaveSlotAsIco}}}},
        saveImageMenuStates);
  // Switching tabs: Board enables Save and WipeOut, Pasteboard only WipeOut, Palettes neither.
  EXPECT_EQ(asMap(tabChangeStates(B)), asMap(Expected{{SaveMenu, WipeOut}, {}}));
  EXPECT_EQ(asMap(tabChangeStates(P)), asMap(Expected{{WipeOut}, {SaveMenu}}));
  EXPECT_EQ(asMap(tabChangeStates(L)), asMap(Expected{{}, {SaveMenu, WipeOut}}));
}

// Each command's caption and hint are texts of the table, none shown by two commands (the
// pop-up's items are the Edit menu's own). The recent files' items take file names.
TEST(Commands, CaptionsAndHintsAreTextsOfTheTableNoneTwice) {
  // Maps each French text to the command showing it, with pop-up items keyed like their Edit menu
  // twins.
  std::map<std::string, std::string_view> commandOf;  // by caption or hint
  for (const CommandInfo& c : kCommands) {
    // Reopen items with no caption id take file names, so they have no table text to check.
    if (c.name.starts_with("Reopen") && c.caption == 0) continue;
    const std::string_view key = c.name.starts_with("Popup") ? c.name.substr(5) : c.name;
    for (const int id : {c.caption, c.hint}) {
      // An id of zero is skipped only when the hint is zero as well.
      if (id == 0 && id == c.hint) continue;
      const std::string text = loadLocalString(id, Language::French);
      EXPECT_FALSE(text.empty()) << c.name << " " << id;
      const auto [at, isNew] = commandOf.emplace(text, key);
      // emplace keeps the first entry, so a text already seen must belong to the same key.
      EXPECT_TRUE(isNew || at->second == key) << c.name << " shows " << text << " as " << at->second << " does";
    }
  }
}
