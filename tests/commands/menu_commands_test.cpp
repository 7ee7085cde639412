// The menu, cursor and tray commands as scripts use them, run headless; popups and
// the menu bar answer scripted input and hand the chosen id to the script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/input.h"
#include "app/input_script.h"
#include "display/menu_view.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"
#include "script/compiled_format.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

// Frames as the main loop runs them: the input snapshot (scripted input) first.
bool play(AssembledGame& game, int count) {
  // One input sample goes with one frame, so count is also the number of scripted input steps
  // played. A frame that fails ends the loop early and the caller sees false.
  for (int i = 0; i < count; ++i) {
    sampleInput(game.runtime());
    if (!game.frames(1)) return false;
  }
  return true;
}

// Scripted input in the --input format, frames counted from the next one.
void script(AssembledGame& game, const std::string& text) {
  Runtime& rt = game.runtime();
  std::vector<ScriptedInput> events;
  std::string error;
  // A fatal assertion in a helper returns from the helper alone; the calling test runs on with its
  // previous scripted input.
  ASSERT_TRUE(parseInputScript(text, events, error)) << error;
  // The text counts frames from the call, the runtime from its start: with frameNumber at 5, an
  // event written for frame 2 is stored for frame 7.
  for (ScriptedInput& event : events) event.frame += rt.app.frameNumber;
  rt.app.scriptedInput = events;
  // The new list replaces whatever had not been played yet, so the read position has to go back to
  // its beginning.
  rt.app.nextScriptedInput = 0;
}

// Press and release fall in the same frame: key(1, 40) yields "1 key 40 down" and "1 key 40 up".
// Calls can be joined with + because the text ends in a newline.
std::string key(int frame, int vk) {
  const std::string f = std::to_string(frame) + " key " + std::to_string(vk);
  return f + " down\n" + f + " up\n";
}

// Moves to the middle of the rectangle before pressing, so the button acts on the new position.
// For a 1 by 1 rectangle the halves round down to 0 and the click lands exactly on x, y.
std::string click(int frame, const WidgetRect& at) {
  const std::string f = std::to_string(frame);
  return f + " mouse " + std::to_string(at.x + at.width / 2) + " " + std::to_string(at.y + at.height / 2) + "\n" + f +
         " button left down\n" + f + " button left up\n";
}

// A popup "pop/": Alpha (11), Gone (12, not present), a separator, Off (13,
// disabled), Sub/ holding Beta (21).
const char* kPopupMenu =
    "MENUITEMSET path=\"pop/\" caption=\"pop\" priority=1\n"
    "MENUITEMSET path=\"pop/a\" caption=\"&Alpha\" priority=1 id=11\n"
    "MENUITEMSET path=\"pop/gone\" caption=\"Gone\" priority=2 id=12 present=0\n"
    "MENUITEMSET path=\"pop/line\" caption=\"\" priority=3\n"
    "MENUITEMSET path=\"pop/off\" caption=\"Off\" priority=4 id=13 enabled=0\n"
    "MENUITEMSET path=\"pop/sub/\" caption=\"&Sub\" priority=5\n"
    "MENUITEMSET path=\"pop/sub/b\" caption=\"&Beta\" priority=1 id=21\n";

// got starts at -1 so that a test can tell "not yet assigned" from 0, which means the menu closed
// without a choice. The first MENUSHOW uses show=2 and opens nothing, so the popup appears in the
// second frame, and tests play two frames before they use it.
std::string popupGame() {
  return std::string("global int got @1000 = -1\nglobal int shownAfterSwitch2 @1001 = -1\n*SYSTEM_START\n") +
         kPopupMenu + "MENUSHOW path=\"pop/\" show=2\nWAIT frames=1\n" +
         "MENUSHOW path=\"pop/\" show=1\nWAIT frames=1\ngot = sys_menucommand\nWAIT frames=1000\n";
}

const MenuPanel& panel(AssembledGame& game, size_t index) { return game.runtime().display.menuSession.panels.at(index); }

// Measures against popupSet, so it fits popup panels; the menu bar tests pass their own bar set to
// menuItemRect instead. Panel 0 is the popup itself and panel 1 the submenu opened from it.
WidgetRect itemRect(AssembledGame& game, size_t panelIndex, int item) {
  return menuItemRect(game.runtime().display.menus.popupSet, panel(game, panelIndex), item);
}

TEST(MenuShow, KeyboardWalksThePopupIntoItsSubmenuAndChoosesAnItem) {
  AssembledGame game(popupGame());
  ASSERT_TRUE((game.start() && play(game, 1)));
  EXPECT_FALSE(menuSessionOpen(game.runtime())) << "switch 2 shows nothing";
  ASSERT_TRUE(play(game, 1));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  // The built items are Alpha (0), the separator (1), Off (2) and Sub (3). Since Gone is dropped
  // when the menu is built, the item numbers used in these tests do not match the order of the
  // MENUITEMSET lines.
  const BuiltMenu& shown = game.runtime().display.menus.popupSet.menus.at(1);
  ASSERT_EQ(4u, shown.items.size()) << "the entry with present 0 is left out";
  EXPECT_TRUE(shown.items[1].separator);

  // Down: Alpha; Down: the separator is skipped, Off (disabled) is lit; Down: Sub;
  // Right opens Sub with Beta lit; Enter chooses it.
  script(game, key(1, 40) + key(2, 40) + key(3, 40) + key(4, 39) + key(5, 13));
  // Four frames play the three Down keys and Right but leave Enter, due in the fifth, pending.
  // That makes it possible to look at the open submenu before the choice closes it.
  ASSERT_TRUE(play(game, 4));
  EXPECT_EQ(3, panel(game, 0).highlighted);
  ASSERT_EQ(2u, game.runtime().display.menuSession.panels.size());
  EXPECT_EQ(0, panel(game, 1).highlighted);
  EXPECT_EQ(-1, game.integer(1000)) << "the script waits while the menu is open";
  // Enter comes in the first of these frames; the rest give the script time to leave MENUSHOW,
  // pass its WAIT and assign got.
  ASSERT_TRUE(play(game, 4));
  EXPECT_FALSE(menuSessionOpen(game.runtime()));
  EXPECT_EQ(21, game.integer(1000));
  EXPECT_TRUE(game.codes().empty());
}

TEST(MenuShow, EnterOnADisabledItemAndEscapeChooseNothingAccessKeysChoose) {
  struct Case {
    std::string keys;
    int64_t got;
  };
  // In the first row two Downs light Off, Enter on it leaves the menu open, and Escape then closes
  // it with 0. In the others the letter after & picks the item: A chooses Alpha at once, while S
  // opens Sub so that B can choose Beta.
  const Case cases[] = {
      {key(1, 40) + key(2, 40) + key(3, 13) + key(4, 27), 0},  // Enter on Off, then Escape
      {key(1, 'A'), 11},
      {key(1, 'S') + key(2, 'B'), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    AssembledGame game(popupGame());
    ASSERT_TRUE((game.start() && play(game, 2)));
    script(game, c.keys);
    // The last key comes in frame 4 at the latest, so ten frames leave room for the script to
    // store its result.
    ASSERT_TRUE(play(game, 10));
    EXPECT_FALSE(menuSessionOpen(game.runtime()));
    EXPECT_EQ(c.got, game.integer(1000));
  }
}

TEST(MenuShow, TheMouseHoversIntoASubmenuAndClicksOutsideClose) {
  AssembledGame game(popupGame());
  ASSERT_TRUE(game.start());
  // The pointer is placed in the first frame because the popup opens in the second and takes its
  // position from the pointer at that moment.
  script(game, "1 mouse 100 60\n");
  ASSERT_TRUE(play(game, 2));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  EXPECT_EQ(100, panel(game, 0).rect.x) << "the popup opens at the pointer";
  EXPECT_EQ(60, panel(game, 0).rect.y);

  // A click on the disabled item does nothing; hovering over Sub opens it.
  const WidgetRect sub = itemRect(game, 0, 3);
  // The two actions need separate frames. The click on Off comes first and must leave the menu
  // open, otherwise there would be no Sub to hover over in frame 2.
  script(game, click(1, itemRect(game, 0, 2)) + "2 mouse " + std::to_string(sub.x + 5) + " " +
                   std::to_string(sub.y + 5) + "\n");
  ASSERT_TRUE(play(game, 2));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  ASSERT_EQ(2u, game.runtime().display.menuSession.panels.size());
  // The submenu may overlap its parent by the width of the border, hence the allowance of
  // kMenuBorder.
  EXPECT_GE(panel(game, 1).rect.x, sub.x + sub.width - kMenuBorder) << "beside its item";
  script(game, click(1, itemRect(game, 1, 0)));
  ASSERT_TRUE(play(game, 4));
  EXPECT_EQ(21, game.integer(1000));

  AssembledGame outside(popupGame());
  ASSERT_TRUE((outside.start() && play(outside, 2)));
  ASSERT_TRUE(menuSessionOpen(outside.runtime()));
  // The point (600, 2) lies outside the popup. The click closes the menu, and got must change from
  // -1 to 0, which shows that the script went on without a choice.
  script(outside, click(1, {600, 2, 1, 1}));
  ASSERT_TRUE(play(outside, 4));
  EXPECT_FALSE(menuSessionOpen(outside.runtime()));
  EXPECT_EQ(0, outside.integer(1000));
}

TEST(MenuBar, AClickOnTheStripOpensItsMenuAndAnItemReachesTheScript) {
  AssembledGame game(std::string("global int got @1000 = -1\n*SYSTEM_START\n") +
                     "MENUITEMSET path=\"bar/\" caption=\"bar\" priority=1\n"
                     "MENUITEMSET path=\"bar/file/\" caption=\"&File\" priority=1\n"
                     "MENUITEMSET path=\"bar/file/quit\" caption=\"Quit\" priority=1 id=70001\n"
                     "WINSET window=0 menu=\"bar/\"\nWAIT frames=1\n"
                     "LOOP\ngot = sys_menucommand\nWAIT frames=1\nLOOPEND\n");
  ASSERT_TRUE(game.start());
  // Frames have to be kept before any are played, as the pixel check further down reads the
  // window's stored picture.
  headlessKeepFrames(game.runtime().platform, true);
  // Two positions in consecutive frames: y=100 is too far down for the strip to show, y=5 is close
  // enough to the top edge. Playing one frame at a time lets both states be checked.
  script(game, "1 mouse 5 100\n2 mouse 5 5\n");
  ASSERT_TRUE(play(game, 1));
  EXPECT_FALSE(game.runtime().display.menuStripShown[0]) << "away from the top edge";
  ASSERT_TRUE(play(game, 1));
  ASSERT_TRUE(game.runtime().display.menuStripShown[0]);
  const HeadlessWindowView& view = headlessWindowView(game.runtime().platform, 0);
  ASSERT_FALSE(view.frame.empty());
  uint32_t stripPixel = 0;
  // Reads the pixel in column 300 of row 2, at four bytes per pixel. memcpy copies it out of the
  // byte buffer without assuming that the address is aligned for a uint32_t.
  std::memcpy(&stripPixel, &view.frame[(2 * static_cast<size_t>(view.clientWidth) + 300) * 4], 4);
  EXPECT_EQ(kFaceColour, stripPixel) << "the strip is drawn over the picture";

  script(game, click(1, {5, 5, 1, 1}));
  ASSERT_TRUE(play(game, 1));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  const MenuSet& bar = game.runtime().display.menus.barSets[0];
  // The item's place is worked out from the bar set the panel was opened from; popupSet holds
  // other menus.
  const WidgetRect quit = menuItemRect(bar, panel(game, 0), 0);
  EXPECT_GE(quit.y, kMenuBarHeight) << "the menu drops below the strip";
  script(game, click(1, quit));
  ASSERT_TRUE(play(game, 3));
  EXPECT_FALSE(menuSessionOpen(game.runtime()));
  // 70001 is 65536 + 4465, so the script receives 4465. An id above 65535 therefore does not reach
  // the script as it was written.
  EXPECT_EQ(70001 & 0xFFFF, game.integer(1000)) << "the low word of the id";
}

TEST(MenuBar, ASubWindowShowsItsOwnBarAndItsMenuReachesTheScript) {
  // The 640 x 480 main window is centred at (640, 300) on the headless desktop:
  // the sub-window at (700, 350) lies over its client point (60, 50).
  AssembledGame game(std::string("global int got @1000 = -1\n*SYSTEM_START\n") +
                     "MENUITEMSET path=\"sub/\" caption=\"sub\" priority=1\n"
                     "MENUITEMSET path=\"sub/edit/\" caption=\"&Edit\" priority=1\n"
                     "MENUITEMSET path=\"sub/edit/copy\" caption=\"Copy\" priority=1 id=42\n"
                     "LAYERDEF path=\"W2/\" width=200 height=100 priority=5\n"
                     "WINSET window=2 title=\"s\" width=200 height=100 x=700 y=350 layer=\"W2/\" menu=\"sub/\"\n"
                     "WAIT frames=1\nLOOP\ngot = sys_menucommand\nWAIT frames=1\nLOOPEND\n");
  ASSERT_TRUE(game.start());
  headlessKeepFrames(game.runtime().platform, true);
  // Serves as an offset, not as an area: it is where the sub-window's client origin lies in the
  // main window's coordinates, which the scripted mouse uses. The pointer at (65, 55) is thus at
  // (5, 5) in the sub-window.
  const WidgetRect onSub{60, 50, 0, 0};
  script(game, "1 mouse 65 55\n");
  ASSERT_TRUE(play(game, 2));
  const DisplayState& d = game.runtime().display;
  ASSERT_TRUE(d.menuStripShown[2]);
  EXPECT_FALSE(d.menuStripShown[0]);
  const HeadlessWindowView& view = headlessWindowView(game.runtime().platform, 2);
  // The picture is 200 by 100 at four bytes per pixel, 80000 bytes. The exact size must hold
  // before the pixel in column 150 of row 2 is read with a fixed row width of 200.
  ASSERT_EQ(200u * 100 * 4, view.frame.size());
  uint32_t stripPixel = 0;
  std::memcpy(&stripPixel, &view.frame[(2 * 200 + 150) * 4], 4);
  EXPECT_EQ(kFaceColour, stripPixel) << "the sub-window's strip is drawn over its picture";

  script(game, click(1, {onSub.x + 5, onSub.y + 5, 1, 1}));
  ASSERT_TRUE(play(game, 1));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  EXPECT_EQ(2, d.menuSession.window);
  WidgetRect copy = menuItemRect(d.menus.barSets[2], panel(game, 0), 0);
  EXPECT_GE(copy.y, kMenuBarHeight) << "the menu drops below the sub-window's strip";
  // menuItemRect answers in the sub-window's own coordinates, so the comparison with the strip
  // height comes before this shift. Without the shift the click would miss the item by (60, 50).
  copy.x += onSub.x;
  copy.y += onSub.y;
  script(game, click(1, copy));
  ASSERT_TRUE(play(game, 3));
  EXPECT_FALSE(menuSessionOpen(game.runtime()));
  EXPECT_EQ(42, game.integer(1000));
}

TEST(MenuBar, AMissingMenuIsReportedAndTheBarStays) {
  struct Case {
    const char* menu;
    uint32_t code;
  };
  // The first path fails at its parent, since the group nothere/ does not exist; the second has no
  // parent to look for and fails at the entry itself. Hence two different codes.
  for (const Case c : {Case{"nothere/x/", kNoSuchGroupCode}, Case{"nothere/", kLayerMissingCode}}) {
    AssembledGame game(std::string("*SYSTEM_START\nWINSET window=0 menu=\"") + c.menu + "\"\nWAIT frames=10\n");
    // start and play are joined because the test asks merely that the error stops the run, not in
    // which of the two steps it shows up.
    ASSERT_FALSE((game.start() && play(game, 1)));
    ASSERT_EQ(1u, game.codes().size());
    EXPECT_EQ(c.code, game.codes()[0]) << c.menu;
    EXPECT_TRUE(game.runtime().display.menus.barSets[0].empty());
  }
}

// --- the tree commands ----------------------------------------------------------

TEST(MenuItemSet, ANewEntryNeedsItsCaptionThenItsPriority) {
  struct Case {
    const char* command;
    uint32_t code;
  };
  // The rows break one rule apiece: no caption, no priority, a parent group that does not exist,
  // and a space in the path. Exactly one code is expected, so a row must not break a second rule
  // by accident.
  const Case cases[] = {
      {"MENUITEMSET path=\"a\" priority=1", kMenuCaptionMissingCode},
      {"MENUITEMSET path=\"a\" caption=\"A\"", kPriorityMissingCode},
      {"MENUITEMSET path=\"no/a\" caption=\"A\" priority=1", kNoSuchGroupCode},
      {"MENUITEMSET path=\"a b\" caption=\"A\" priority=1", kSpaceInPathCode},
  };
  for (const Case& c : cases) {
    AssembledGame game(std::string("*SYSTEM_START\n") + c.command + "\nWAIT frames=10\n");
    ASSERT_FALSE((game.start() && play(game, 1))) << c.command;
    ASSERT_EQ(1u, game.codes().size()) << c.command;
    EXPECT_EQ(c.code, game.codes()[0]) << c.command;
  }
}

TEST(MenuItemGet, AnswersEachSelectorWithTheDefaultsAndMissingEntriesAnswerEmpty) {
  // n collects the plain selectors, s the captions and p the priorities. n[5] asks for priority
  // and exists together and gets the answer to exists, 1 and not 5. n[6] is set to 9 first, so the
  // 0 expected later must come from the query for the missing entry y.
  const std::string source =
      "global int n[9] @1000\nglobal str s[2] @1001 = \"kept\"\nglobal int p[5] @1002\n*SYSTEM_START\n"
      "MENUITEMSET path=\"x\" caption=\"" + std::string(300, 'c') + "\" priority=5\n"
      "MENUITEMGET result=n[0] path=\"x\" exists=1\nMENUITEMGET result=n[1] path=\"x\" present=1\n"
      "MENUITEMGET result=n[2] path=\"x\" enabled=1\nMENUITEMGET result=n[3] path=\"x\" checked=1\n"
      "MENUITEMGET result=n[4] path=\"x\" id=1\nMENUITEMGET result=n[5] path=\"x\" priority=1 exists=1\n"
      "MENUITEMGET result=s[0] path=\"x\" caption=1\nMENUITEMGET result=s[1] path=\"y\" caption=1\n"
      "n[6] = 9\nMENUITEMGET result=n[6] path=\"y\" exists=1\n"
      "MENUITEMSET path=\"x\" checked=1 id=77 enabled=0 present=0\n"
      "MENUITEMGET result=n[7] path=\"x\" checked=1\nMENUITEMGET result=n[8] path=\"x\" id=1\n"
      // The priority's assignment operators; the lowering ones stop at 1.
      "MENUITEMSET path=\"x\" priority+=3\nMENUITEMGET result=p[0] path=\"x\" priority=1\n"
      "MENUITEMSET path=\"x\" priority-=100\nMENUITEMGET result=p[1] path=\"x\" priority=1\n"
      "MENUITEMSET path=\"x\" priority=6\nMENUITEMSET path=\"x\" priority/=0\n"
      "MENUITEMGET result=p[2] path=\"x\" priority=1\n"
      "MENUITEMSET path=\"x\" priority*=-2\nMENUITEMGET result=p[3] path=\"x\" priority=1\n"
      "MENUITEMSET path=\"z\" caption=\"Z\" priority+=4\nMENUITEMGET result=p[4] path=\"z\" priority=1\n"
      "WAIT frames=10\n";
  for (uint8_t kind : {kArgumentNumeric, kArgumentRaw}) {
    SCOPED_TRACE(kind);
    AssembledGame game(source);
    // The kind has to be changed before start, while the script has not yet run. The expected
    // answers are the same for both kinds.
    game.setArgumentKind(kCommandMenuItemGet, 0, kind);
    ASSERT_TRUE((game.start() && play(game, 1)));
    EXPECT_TRUE(game.codes().empty());
    // An enabled entry answers 256, not 1, so a script must compare with 0. The last two values
    // are read after the second MENUITEMSET has changed checked and id.
    const int64_t expected[] = {1, 1, 256, 0, 0, 1, 0, 1, 77};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], game.integer(1000, i)) << "n[" << i << "]";
    EXPECT_EQ(std::string(260, 'c'), game.text(1001, 0)) << "captions are cut to 260 bytes";
    EXPECT_EQ("kept", game.text(1001, 1)) << "a missing entry leaves a text variable";
    // Step by step: 5 + 3 is 8; 8 - 100 is raised to 1; 6 divided by 0 stays 6; 6 * -2 is again
    // raised to 1. The new entry z starts from 1, so += 4 gives 5.
    const int64_t priorities[] = {8, 1, 6, 1, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(priorities[i], game.integer(1002, i)) << "p[" << i << "]";
  }
}

TEST(MenuItemDel, AGroupGoesWithEverythingBelowItAndAMissingEntryChangesNothing) {
  // The trailing slash is part of the name, so g/ and g exist side by side. The group is created
  // again before g/a is queried; without it, the lookup could fail for lack of a parent and prove
  // nothing about the child.
  AssembledGame game(
      "global int n[3] @1000\n*SYSTEM_START\n"
      "MENUITEMSET path=\"g/\" caption=\"G\" priority=1\nMENUITEMSET path=\"g/a\" caption=\"A\" priority=1\n"
      "MENUITEMSET path=\"g\" caption=\"plain g\" priority=1\n"
      "MENUITEMDEL path=\"g/missing\"\nMENUITEMDEL path=\"g/\"\n"
      "MENUITEMGET result=n[0] path=\"g/\" exists=1\nMENUITEMGET result=n[1] path=\"g\" exists=1\n"
      "MENUITEMSET path=\"g/\" caption=\"G\" priority=1\nMENUITEMGET result=n[2] path=\"g/a\" exists=1\n"
      "WAIT frames=10\n");
  ASSERT_TRUE((game.start() && play(game, 1)));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(0, game.integer(1000, 0));
  EXPECT_EQ(1, game.integer(1000, 1)) << "the item g is not the group g/";
  EXPECT_EQ(0, game.integer(1000, 2)) << "the group's children went with it";
}

// --- cursor and tray -------------------------------------------------------------

TEST(CursorSet, ShapesLayerCursorsAndHiding) {
  struct Case {
    int shape;
    SystemCursor expected;
  };
  // Shape 14 is here for the fallback: it ends up as the plain arrow, just like shape 0.
  for (const Case c : {Case{11, SystemCursor::Hand}, Case{0, SystemCursor::Arrow}, Case{1, SystemCursor::TextBeam},
                       Case{14, SystemCursor::Arrow}}) {
    AssembledGame game("*SYSTEM_START\nCURSORSET shape=" + std::to_string(c.shape) + "\nWAIT frames=10\n");
    ASSERT_TRUE((game.start() && play(game, 1)));
    EXPECT_EQ(c.expected, headlessCursor(game.runtime().platform).shape) << c.shape;
  }

  // The layer is 24 wide, so hotx=30 is pulled back to the last column, 23, while hoty=3 fits and
  // stays. The second CURSORSET names a layer that does not exist, yet its x=10 still takes effect
  // and the script goes on.
  AssembledGame game(
      "*SYSTEM_START\nLAYERDEF path=\"c/\" width=24 height=16 priority=1\n"
      "CURSORSET layer=\"c/\" hotx=30 hoty=3 mode=0 hidedelay=900 revealmove=0\n"
      "CURSORSET layer=\"missing\" x=10\nCURSORSET y=20\nWAIT frames=10\n");
  // Two frames are needed: the first runs the commands, and the input step of the second does the
  // hiding.
  ASSERT_TRUE((game.start() && play(game, 2)));
  Runtime& rt = game.runtime();
  const HeadlessCursorView& cursor = headlessCursor(rt.platform);
  EXPECT_TRUE(cursor.image);
  EXPECT_EQ(24, cursor.width);
  EXPECT_EQ(23, cursor.hotX) << "the hot spot stays on the image";
  EXPECT_EQ(3, cursor.hotY);
  EXPECT_FALSE(headlessCursorShown(rt.platform)) << "mode 0 hides at the next input step";
  EXPECT_EQ(0, rt.app.input.autoHide);
  EXPECT_EQ(900u, rt.app.input.hideDelay);
  EXPECT_EQ(0, rt.display.windows[0].revealOnMove);
  EXPECT_EQ(10, rt.display.windows[0].mouseX) << "the pointer moved to the logical point";
  EXPECT_EQ(20, rt.display.windows[0].mouseY) << "keeping the other coordinate";
}

TEST(TraySet, OnlyA16By16LayerMakesTheIconAndTheTrayMenuOpensOnTheContextKey) {
  // A layer of the wrong size costs the script just its icon: a message box appears, but the tray
  // entry is still shown and the script continues. The tooltip of 200 bytes is cut to 127.
  AssembledGame big(
      "*SYSTEM_START\nLAYERDEF path=\"i/\" width=32 height=32 priority=1\n"
      "TRAYSET show=1 icon=\"i/\" tooltip=\"" + std::string(200, 't') + "\"\nWAIT frames=10\n");
  ASSERT_TRUE((big.start() && play(big, 1)));
  const auto& boxes = headlessMessageBoxes(big.runtime().platform);
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ("ICON ERR.\r\nレイヤサイズが 16x16 ではありません。", boxes[0].textUtf8);
  EXPECT_EQ(0, headlessWindowView(big.runtime().platform, 0).iconWidth) << "the program's own icon";
  EXPECT_TRUE(big.runtime().display.tray.shown);
  EXPECT_EQ(127u, big.runtime().display.tray.tooltip.size());

  AssembledGame game(std::string("global int got @1000 = -1\n*SYSTEM_START\n") + kPopupMenu +
                     "LAYERDEF path=\"i/\" width=16 height=16 priority=1\n"
                     "TRAYSET show=1 icon=\"i/\" menu=\"pop/\"\nWAIT frames=1\n"
                     "LOOP\ngot = sys_menucommand\nWAIT frames=1\nLOOPEND\n");
  ASSERT_TRUE((game.start() && play(game, 1)));
  EXPECT_EQ(16, headlessWindowView(game.runtime().platform, 0).iconWidth);
  // Key 93, the context key, opens the tray menu in frame 1. A follows in frame 3, leaving a frame
  // in which the open menu and its kind can be checked before Alpha, id 11, is chosen.
  script(game, key(1, 93) + key(3, 'A'));
  ASSERT_TRUE(play(game, 1));
  ASSERT_TRUE(menuSessionOpen(game.runtime()));
  EXPECT_EQ(MenuSetKind::Tray, game.runtime().display.menuSession.kind);
  ASSERT_TRUE(play(game, 4));
  EXPECT_EQ(11, game.integer(1000));
}

}  // namespace
}  // namespace tamsel
