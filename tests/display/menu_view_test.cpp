// Popup menus: where they are laid out, which item a point hits, and the menus
// built from a branch of the menu tree.
#include "display/menu_view.h"

#include <gtest/gtest.h>

#include <string>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "graphics/node_tree.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

// Exercises popup menus from both ends. The layout tests hand item lists to layOutPopup and pass
// the panel it returns to menuItemRect and menuItemAt, so the panel's rectangle, first item and
// count must agree across the three calls. The build tests create entries in a runtime's menu tree
// and let buildMenuSet flatten a branch into a list of menus, where an item names its submenu by
// index in that list. In the hand-made lists, as in the tree, an empty caption gives a disabled
// separator.
BuiltMenuItem item(const std::string& caption, uint32_t id = 0) {
  BuiltMenuItem built;
  built.caption = caption;
  built.id = id;
  built.separator = caption.empty();
  built.enabled = !built.separator;
  return built;
}

// One menu: "Open", a separator, "Save".
MenuSet threeItems() {
  MenuSet set;
  set.menus.push_back({{item("&Open", 1), item(""), item("Save", 2)}});
  return set;
}

class MenuLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_ = headlessRuntime(folder_.path());
    buildFontList(*rt_);
  }
  // Declared before rt_ so that it is destroyed after it: the runtime that was given this folder's
  // path goes first.
  TempFolder folder_;
  std::unique_ptr<Runtime> rt_;
};

TEST_F(MenuLayout, APopupStaysInsideTheScreenAndHitsItsItems) {
  const MenuSet set = threeItems();
  const MenuPanel free = layOutPopup(*rt_, set, 0, 10, 20, 640, 480);
  EXPECT_EQ(10, free.rect.x);
  EXPECT_EQ(20, free.rect.y);
  // Two text rows, one separator row, and the border counted at the top and at the bottom.
  EXPECT_EQ(2 * kMenuItemHeight + kMenuSeparatorHeight + 2 * kMenuBorder, free.rect.height);
  EXPECT_EQ(3, free.count);

  struct Corner {
    int x, y;
  };
  // One corner overflows to the right and below, one lies left of and above the screen, and one
  // overflows to the right only.
  for (const Corner c : {Corner{630, 470}, Corner{-50, -50}, Corner{639, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const MenuPanel panel = layOutPopup(*rt_, set, 0, c.x, c.y, 640, 480);
    EXPECT_GE(panel.rect.x, 0);
    EXPECT_GE(panel.rect.y, 0);
    EXPECT_LE(panel.rect.x + panel.rect.width, 640);
    EXPECT_LE(panel.rect.y + panel.rect.height, 480);
  }

  for (int i = 0; i < 3; ++i) {
    const WidgetRect row = menuItemRect(set, free, i);
    EXPECT_EQ(i, menuItemAt(set, free, row.x + row.width / 2, row.y + row.height / 2));
    // The item's last pixel row is y + height - 1; y + height itself is already outside it.
    EXPECT_EQ(i, menuItemAt(set, free, row.x, row.y + row.height - 1)) << "edges belong to the item";
  }
  EXPECT_EQ(-1, menuItemAt(set, free, free.rect.x + 1, free.rect.y + 1)) << "the frame is no item";
  // The panel's right edge is exclusive: x + width is the first column beyond it.
  EXPECT_EQ(-1, menuItemAt(set, free, free.rect.x + free.rect.width, free.rect.y + 10));
}

TEST_F(MenuLayout, APopupTallerThanTheScreenShowsWhatFitsFromItsFirstItem) {
  MenuSet set;
  set.menus.emplace_back();
  // No caption is empty, so all rows have the same height and the expected count is a plain
  // division.
  for (int i = 0; i < 5000; ++i) set.menus[0].items.push_back(item("item " + std::to_string(i), i + 1));
  const MenuPanel top = layOutPopup(*rt_, set, 0, 0, 300, 640, 480);
  EXPECT_EQ(480 - top.rect.height, top.rect.y) << "moved up only as far as needed";
  EXPECT_LE(top.rect.height, 480);
  // The division rounds down, so a row that would be cut off by the bottom border is not counted.
  EXPECT_EQ((480 - 2 * kMenuBorder) / kMenuItemHeight, top.count);
  // The last argument is the first item to show. From 4990 only 10 of the 5000 items remain, so
  // the menu's end limits the count here, not the screen.
  const MenuPanel scrolled = layOutPopup(*rt_, set, 0, 0, 0, 640, 480, 4990);
  EXPECT_EQ(4990, scrolled.first);
  EXPECT_EQ(10, scrolled.count);
  // Item numbers refer to the whole menu, not to the visible rows: 4995 is the sixth row of this
  // panel.
  EXPECT_EQ(4995, menuItemAt(set, scrolled, 20, menuItemRect(set, scrolled, 4995).y + 1));
  EXPECT_EQ(0, menuItemRect(set, scrolled, 3).height) << "items scrolled away have no place";
  // A screen lower than one item still shows one.
  EXPECT_EQ(1, layOutPopup(*rt_, set, 0, 0, 0, 640, 8).count);
}

TEST(MenuCaption, AmpersandsMarkTheAccessKey) {
  struct Case {
    const char* caption;
    const char* shown;
    int accessIndex;
  };
  // A doubled ampersand shows one and marks no key, and one at the very end stays as text. The
  // index counts bytes of the shown caption: the last case has two bytes before its mark, giving
  // 2.
  const Case cases[] = {{"&File", "File", 0}, {"Save &As", "Save As", 5}, {"R&&D", "R&D", -1},
                        {"End&", "End&", -1}, {"plain", "plain", -1},     {"\x82\xa0&x", "\x82\xa0x", 2}};
  for (const Case& c : cases) {
    // Starts at 0, so the cases expecting -1 prove that the call writes the index even without an
    // access key.
    int index = 0;
    EXPECT_EQ(c.shown, menuDisplayCaption(c.caption, index)) << c.caption;
    EXPECT_EQ(c.accessIndex, index) << c.caption;
  }
}

TEST(MenuBuild, PresentZeroLeavesOutEmptyCaptionSeparatesGroupsNest) {
  TempFolder folder;
  auto rt = headlessRuntime(folder.path());
  ASSERT_NE(nullptr, menuRoot(*rt));
  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/bar", true, 1, "bar"));
  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/bar/a", false, 1, "A"));
  menuItemOf(createMenuEntry(*rt, "M0/bar/hidden", false, 2, "H"))->present = 0;
  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/bar/line", false, 3, ""));
  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/bar/sub", true, 4, "Sub"));
  menuItemOf(createMenuEntry(*rt, "M0/bar/sub/b", false, 1, "B"))->itemId = 0x1234567890;
  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/bar/empty", true, 5, "Empty group"));
  const TreeNode* bar = findNode(*rt, rt->display.menus.root, "M0/bar", kMatchGroup);
  ASSERT_NE(nullptr, bar);

  MenuSet set;
  ASSERT_EQ(0, buildMenuSet(bar, true, set));
  // The wrapper menu, "bar" and "sub". The childless group adds no menu of its own.
  ASSERT_EQ(3u, set.menus.size());
  ASSERT_EQ(1u, set.menus[0].items.size());
  EXPECT_EQ("MENUSET", set.menus[0].items[0].caption);
  EXPECT_EQ(1, popupStartMenu(set));
  const std::vector<BuiltMenuItem>& items = set.menus[1].items;
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ("A", items[0].caption);
  EXPECT_TRUE(items[1].separator);
  EXPECT_FALSE(items[1].enabled);
  // The submenu is an index into set.menus, which is why the entry "b" is looked up in menus[2]
  // below.
  EXPECT_EQ(2, items[2].submenu);
  EXPECT_EQ(-1, items[3].submenu) << "a group without children is a plain item";
  EXPECT_EQ(0x34567890u, set.menus[2].items[0].id) << "the id's low 32 bits";
}

TEST(MenuBuild, MoreThan128MenusFailAndAHundredLevelsDeepBuild) {
  TempFolder folder;
  auto rt = headlessRuntime(folder.path());
  ASSERT_NE(nullptr, menuRoot(*rt));
  std::string path = "M0";
  for (int depth = 0; depth < 100; ++depth) {
    path += "/g";
    ASSERT_NE(nullptr, createMenuEntry(*rt, path, true, 1, "g"));
  }
  // Gives the deepest group a child. Without it that group would be a plain item and the set one
  // menu smaller.
  ASSERT_NE(nullptr, createMenuEntry(*rt, path + "/leaf", false, 1, "leaf"));
  MenuSet set;
  ASSERT_EQ(0, buildMenuSet(findNode(*rt, rt->display.menus.root, "M0", kMatchGroup), false, set));
  EXPECT_EQ(101u, set.menus.size()) << "the top menu and one submenu per level";

  ASSERT_NE(nullptr, createMenuEntry(*rt, "M0/wide", true, 1, "wide"));
  // Each group gets a child so that it counts as a menu: 130 of them and "wide" itself make 131.
  for (int i = 0; i < 130; ++i) {
    const std::string group = "M0/wide/s" + std::to_string(i);
    ASSERT_NE(nullptr, createMenuEntry(*rt, group, true, 1, "s"));
    ASSERT_NE(nullptr, createMenuEntry(*rt, group + "/x", false, 1, "x"));
  }
  EXPECT_EQ(-1, buildMenuSet(findNode(*rt, rt->display.menus.root, "M0/wide", kMatchGroup), false, set));
  // The set still held the 101 menus of the first build, so a failed build has to empty it.
  EXPECT_TRUE(set.empty());
}

}  // namespace
}  // namespace tamsel::test
