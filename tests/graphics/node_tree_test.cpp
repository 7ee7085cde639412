/*
 * Checks the tree of named nodes: how a path and a base become a normalised path, how nodes are
 * found and created by that path, how siblings are ordered, and how a subtree is destroyed. A node
 * is identified by its name together with whether it is a group, so both take part in hashing and
 * lookup. Each fixture test starts with a new runtime and an empty root, and adds groups before
 * their children because creation does not fill in missing parents. Failures are read back from
 * the runtime's list of reported errors.
 */
#include "graphics/node_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tamsel {
namespace {

class NodeTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = test::headlessRuntime(folder.path());
    root = createRootNode(*rt);
    // Game texts that show the message argument.
    rt->errors.fileTexts = {{100230, "missing %s"}, {100242, "space %s"}};
  }
  // Runs before the members are destroyed, so the runtime still exists. Without a release callback
  // the nodes simply go, as these tests attach no payloads to them.
  void TearDown() override { destroyTree(root, nullptr, nullptr); }

  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> result;
    for (const auto& m : rt->errors.reported) result.push_back(m.code);
    return result;
  }

  // Lists the direct children in sibling order, a group with "/ " after its name and any other
  // node with a space, so the result of a non-empty list ends in a space.
  std::string childNames(const TreeNode* parent) const {
    std::string names;
    for (const TreeNode* c = parent->firstChild; c; c = c->next) names += c->name + (c->isGroup ? "/ " : " ");
    return names;
  }

  // Declared before rt, so it is destroyed after the runtime that was given its path.
  test::TempFolder folder;
  std::unique_ptr<Runtime> rt;
  TreeNode* root = nullptr;
};

TEST(NodeNameHash, IsAdlerFromZeroMaskedWithGroupBit) {
  // Adler-32 from 0 over "abc": a = 294, b = 97 + 195 + 294 = 586.
  EXPECT_EQ(nodeNameHash("abc", false), (586u << 16) | 294u);
  EXPECT_EQ(nodeNameHash("abc", true), 0x80000000u | (586u << 16) | 294u);
  // Starting the sum from 0 and not from the usual 1 makes the empty name hash to 0, which leaves
  // just the group bit.
  EXPECT_EQ(nodeNameHash("", true), 0x80000000u);
  // 31-bit mask: b of 256 bytes of 0xFF overflows into bit 31 before masking.
  const std::string wide(256, '\xFF');
  EXPECT_EQ(nodeNameHash(wide, false) & 0x80000000u, 0u);
}

TEST_F(NodeTreeTest, ResolvesPaths) {
  struct Case {
    const char* path;
    const char* base;
    const char* normalised;
    int flag;
  };
  // A leading ":" makes the path absolute, so the base S0 is ignored. The flag is 1 when the path
  // ends in a separator, which itself is dropped. Going up past the top is no error: from W0/x,
  // "../../a" removes both components and leaves "a". After the lead byte 0x81 the "/" belongs to
  // the name, so ":W0/\x81/" ends in no separator and its flag is 0.
  const Case cases[] = {
      {"a", "W0", "W0/a", 0},
      {"a/", "W0", "W0/a", 1},
      {"x/../a", "W0", "W0/a", 0},
      {":/W0/a", "S0", "W0/a", 0},
      {":W0/a", "S0", "W0/a", 0},
      {"./a//b/", "W0", "W0/a/b", 1},
      {"a", "", "a", 0},
      {"/a", "", "a", 0},
      {"../../a", "W0/x", "a", 0},
      {"..", "W0", "", 0},
      // A lead byte takes the next byte with it, even a "/".
      {":W0/\x81/..", "", "W0/\x81/..", 0},
      {":W0/\x81/", "", "W0/\x81/", 0},
      {"\x81/a/", "W0", "W0/\x81/a", 1},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(resolvePath(*rt, c.path, c.base, false, out), c.flag) << c.path;
    EXPECT_EQ(out, c.normalised) << c.path;
  }
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(NodeTreeTest, SpaceInPathIsAnErrorUnlessAllowed) {
  std::string out;
  EXPECT_EQ(resolvePath(*rt, "a b", "W0", true, out), 0);
  EXPECT_EQ(out, "W0/a b");
  for (const char* path : {"a b", "x/a b", ":W0/a b/"}) {
    // Both the list and the stop flag are cleared, so each path has to report the error and stop
    // the program by itself.
    rt->errors.reported.clear();
    rt->app.stop = false;
    EXPECT_EQ(resolvePath(*rt, path, "W0", false, out), -1) << path;
    EXPECT_EQ(codes(), std::vector<uint32_t>{100242}) << path;
    EXPECT_TRUE(rt->app.stop);
  }
  // The message shows the path without its leading ":" but, unlike a normalised path, with the
  // closing "/".
  EXPECT_EQ(rt->errors.reported[0].text, "space W0/a b/");
}

TEST_F(NodeTreeTest, GroupAndNonGroupOfOneNameAreDistinct) {
  TreeNode* group = createNode(*rt, root, "W0", kMatchGroup, 0);
  TreeNode* a = createNode(*rt, root, "W0/a", kMatchNonGroup, 0);
  TreeNode* aGroup = createNode(*rt, root, "W0/a", kMatchGroup, 0);
  ASSERT_TRUE(group && a && aGroup);
  EXPECT_NE(a, aGroup);
  EXPECT_EQ(findNode(*rt, root, "W0/a", kMatchNonGroup), a);
  EXPECT_EQ(findNode(*rt, root, "W0/a", kMatchGroup), aGroup);
  // When either kind will do, the non-group is found; it was also created first, at the same
  // priority.
  EXPECT_EQ(findNode(*rt, root, "W0/a", kMatchEither), a);
  EXPECT_EQ(findNode(*rt, root, "W0", kMatchNonGroup), nullptr);
  EXPECT_EQ(group->childCount, 2);
  EXPECT_EQ(aGroup->parent, group);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(NodeTreeTest, IntermediateComponentMustBeAnExistingGroup) {
  createNode(*rt, root, "W0", kMatchGroup, 0);
  createNode(*rt, root, "W0/a", kMatchNonGroup, 0);
  EXPECT_EQ(findNode(*rt, root, "W0/b", kMatchNonGroup), nullptr);
  EXPECT_TRUE(rt->errors.reported.empty());  // a missing last component is quiet

  // W0/a exists, but not as a group, so it cannot be passed through and counts as missing. The
  // creation below fails likewise, since W1 is not made on the way.
  EXPECT_EQ(findNode(*rt, root, "W0/a/b", kMatchNonGroup), nullptr);
  EXPECT_EQ(createNode(*rt, root, "W1/b", kMatchNonGroup, 0), nullptr);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{100230, 100230}));
  ASSERT_EQ(rt->errors.reported.size(), 2u);
  EXPECT_EQ(rt->errors.reported[1].text, "missing W1");
}

TEST_F(NodeTreeTest, NullPathReports900020) {
  // A default string_view has a null data pointer, which sets it apart from an empty path such as
  // "".
  EXPECT_EQ(createNode(*rt, root, std::string_view(), kMatchNonGroup, 0), nullptr);
  EXPECT_EQ(findNode(*rt, root, std::string_view(), kMatchNonGroup), nullptr);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{900020, 900020}));
}

TEST_F(NodeTreeTest, SiblingsOrderByPriorityLaterEqualsLast) {
  createNode(*rt, root, "x", kMatchNonGroup, 5);
  TreeNode* y = createNode(*rt, root, "y", kMatchNonGroup, -1);
  createNode(*rt, root, "z", kMatchNonGroup, 5);
  createNode(*rt, root, "w", kMatchGroup, 5);
  EXPECT_EQ(childNames(root), "y x z w/ ");
  EXPECT_EQ(root->childCount, 4);

  // Moving follows the same rule as creating: y goes behind all nodes of equal priority, groups
  // included. The lowest possible priority then brings it back to the front.
  moveNode(y, 5);
  EXPECT_EQ(childNames(root), "x z w/ y ");
  moveNode(y, INT64_MIN);
  EXPECT_EQ(childNames(root), "y x z w/ ");
  EXPECT_EQ(root->lastChild->name, "w");
  EXPECT_EQ(childAt(root, 3)->name, "w");
  EXPECT_EQ(childAt(root, 4), nullptr);
  EXPECT_EQ(root->childCount, 4);

  // Unlinking only detaches the node. TearDown can no longer reach it from the root, so the test
  // has to free it.
  unlinkNode(y);
  EXPECT_EQ(childNames(root), "x z w/ ");
  EXPECT_EQ(root->childCount, 3);
  EXPECT_EQ(root->firstChild->prev, nullptr);
  freeNode(y);
}

TEST_F(NodeTreeTest, DestroyTreeReleasesEveryPayloadChildrenFirst) {
  createNode(*rt, root, "g", kMatchGroup, 0);
  createNode(*rt, root, "g/h", kMatchGroup, 0);
  createNode(*rt, root, "g/h/a", kMatchNonGroup, 0);
  createNode(*rt, root, "g/b", kMatchNonGroup, 0);
  createNode(*rt, root, "c", kMatchNonGroup, 0);
  std::vector<std::string> released;
  TreeNode* g = findNode(*rt, root, "g", kMatchGroup);
  // The lambda captures nothing, so it converts to a plain function pointer, and the vector
  // travels through the context argument. The order expected is a, then its parent h, then h's
  // sibling b, and g last; g also leaves the root's child list.
  destroyTree(
      g, [](void* context, TreeNode* node) { static_cast<std::vector<std::string>*>(context)->push_back(node->name); },
      &released);
  EXPECT_EQ(released, (std::vector<std::string>{"a", "h", "b", "g"}));
  EXPECT_EQ(childNames(root), "c ");
  EXPECT_EQ(root->childCount, 1);
}

}  // namespace
}  // namespace tamsel
