// The layer tree at start-up, buffers, dirty bookkeeping and destruction.

#include "layer_fixture.h"
#include "pixel_model.h"
#include "script/system_variables.h"

namespace tamsel::test {
namespace {

// Edges are inclusive, as the full screen below shows: its right edge is the width less one.
bool sameRect(const LayerRect& a, const LayerRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using LayerTreeTest = LayerFixture;

TEST_F(LayerTreeTest, StartsWithTheDisplayLayerOfTheScreenSize) {
  const Layer& root = *layerOf(rt->graphics.layerRoot);
  EXPECT_EQ(root.width, kScreenWidth);
  EXPECT_EQ(root.height, kScreenHeight);
  // The root carries the screen size but has no pixel buffer; the pixels belong to W0 below it.
  EXPECT_EQ(root.pixels, nullptr);
  EXPECT_EQ(w0->name, "W0");
  EXPECT_EQ(w0->isGroup, 1);
  EXPECT_EQ(w0->priority, 1);
  EXPECT_EQ(w0->parent, rt->graphics.layerRoot);
  const Layer& s = screen();
  EXPECT_EQ(s.width, kScreenWidth);
  EXPECT_EQ(s.height, kScreenHeight);
  EXPECT_EQ(s.displayRef, 1);
  // The display layer starts out wholly dirty, which is why the tests of marking reset the tree
  // before they look at rectangles.
  EXPECT_TRUE(s.needsCompose && s.presentAll && s.changed);
  EXPECT_TRUE(sameRect(s.dirtyRect, {0, 0, kScreenWidth - 1, kScreenHeight - 1}));
  EXPECT_EQ(screenBytes(), std::vector<uint8_t>(kScreenWidth * kScreenHeight * 4, 0));
  EXPECT_EQ(treeBasePath(*rt, TreeBase::Layers), "W0");
  // Record defaults.
  const Layer fresh;
  // Full strength is 256, not 255, so that a division by 256 gives back the whole value.
  EXPECT_EQ(fresh.opacity, 256);
  EXPECT_EQ(fresh.maskLevel, 256);
  EXPECT_EQ(fresh.visible, 1);
  EXPECT_EQ(fresh.width, 1);
  EXPECT_EQ(fresh.refCount, 1);
}

TEST_F(LayerTreeTest, BuffersUpToTheWidthLimit) {
  uint8_t* wide = allocatePixels(*rt, nullptr, 8192, 2, "a");
  ASSERT_NE(wide, nullptr);
  wide[pixelBufferBytes(8192, 2) - 1] = 1;  // the spare bytes are there
  // One pixel over the limit fails even though an existing buffer is handed in. The test neither
  // uses nor frees wide after this call.
  EXPECT_EQ(allocatePixels(*rt, wide, 8193, 2, "a"), nullptr);
  EXPECT_EQ(codes(), std::vector<uint32_t>{100010});
  EXPECT_EQ(allocatePixels(*rt, nullptr, 4, -1, "a"), nullptr);
  EXPECT_EQ(allocatePixels(*rt, nullptr, -4, 1, "b.png", true), nullptr);
  // The list keeps growing through the test: the first code is still the one from the 8193 pixel
  // request.
  EXPECT_EQ(codes(), (std::vector<uint32_t>{100010, 104030, 100010}));
}

// Parent P of 20 x 10 at (5, 5) under W0; child rectangles in P's pixels.
TEST_F(LayerTreeTest, MarkChildAreaDirtiesEachAncestorThatTheRectangleStartsIn) {
  Layer* p = group("W0/p", 5, 5, 20, 10);
  resetDirtyState(rt->graphics.layerRoot);
  struct Case {
    int64_t x, y;
    int32_t width, height;
    bool dirtiesParent;
    LayerRect parentRect;  // after this mark, marks accumulating
  };
  // The first child covers columns 2 to 2 + 4 - 1 = 5 and rows 3 to 4. The second covers 10 to 11
  // and 1 to 2, and the union is {2, 1, 11, 4}. In the last case x is cut to 1, which pulls the
  // left edge to 1 and the top to 0.
  const Case cases[] = {
      {2, 3, 4, 2, true, {2, 3, 5, 4}},
      {10, 1, 2, 2, true, {2, 1, 11, 4}},            // united
      {20, 0, 3, 3, false, {2, 1, 11, 4}},           // starts right of P
      {-5, -5, 3, 3, false, {2, 1, 11, 4}},          // ends above and left of P
      {(int64_t{1} << 32) + 1, 0, 1, 1, true, {1, 0, 11, 4}},  // low 32 bits of x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Clears just the flags, so each case has to raise them again, while P's rectangle goes on
    // growing from case to case.
    screen().needsCompose = 0;
    p->changed = 0;
    image("W0/p/c", c.x, c.y, c.width, c.height, 0);
    EXPECT_EQ(p->changed, c.dirtiesParent ? 1 : 0);
    EXPECT_TRUE(sameRect(p->dirtyRect, c.parentRect));
    // P's own rectangle, not the child's, goes on to W0.
    EXPECT_TRUE(screen().needsCompose);
    // P lies at (5, 5) and is 20 x 10, so its last column is 5 + 20 - 1 = 24 and its last row 5 +
    // 10 - 1 = 14.
    EXPECT_TRUE(sameRect(screen().dirtyRect, {5, 5, 24, 14}));
    destroyLayer(*rt, node("W0/p/c"));
  }
  // Three children have dirtied P, yet its count stands at 1; with markLayerArea, in the next
  // test, two calls make 2.
  EXPECT_EQ(p->dirtyCount, 1);
}

TEST_F(LayerTreeTest, MarkLayerAreaStartsFromTheOriginThenExtends) {
  Layer* p = group("W0/p", 5, 6, 10, 10);
  const TreeNode* pNode = node("W0/p", kMatchGroup);
  resetDirtyState(rt->graphics.layerRoot);
  markLayerArea(const_cast<TreeNode*>(pNode));
  // The right and bottom edges are those of the layer in its parent, 5 + 10 - 1 = 14 and 6 + 10 -
  // 1 = 15, but the left and top are 0 and not 5 and 6. Marking again leaves the rectangle as it
  // is.
  EXPECT_TRUE(sameRect(p->dirtyRect, {0, 0, 14, 15}));
  EXPECT_TRUE(sameRect(screen().dirtyRect, {0, 0, kScreenWidth - 1, kScreenHeight - 1}));
  markLayerArea(const_cast<TreeNode*>(pNode));
  EXPECT_TRUE(sameRect(p->dirtyRect, {0, 0, 14, 15}));
  EXPECT_EQ(p->dirtyCount, 2);
  EXPECT_TRUE(p->needsCompose && p->changed);
}

TEST_F(LayerTreeTest, ResetClearsEveryLayerOfTheTree) {
  group("W0/g", 0, 0, 8, 8);
  group("W0/g/h", 0, 0, 4, 4);
  image("W0/g/h/i", 1, 1, 2, 2, 0);
  image("W0/j", 1, 1, 2, 2, 0);
  resetLayerDirtyState(*rt);
  for (const char* path : {"W0", "W0/g", "W0/g/h"}) {
    const Layer& l = *layerOf(node(path, kMatchGroup));
    EXPECT_EQ(l.dirtyCount, 0) << path;
    EXPECT_EQ(l.changed, 0) << path;
    EXPECT_EQ(l.needsCompose, 0) << path;
    // With inclusive edges a rectangle of four zeros would still cover one pixel, so emptiness
    // needs a value of its own.
    EXPECT_TRUE(sameRect(l.presentRect, kEmptyPresentRect)) << path;
  }
}

TEST_F(LayerTreeTest, DestroyKeepsASharedRecordAndClearsTheWindowReference) {
  Layer* a = image("W0/a", 0, 0, 2, 2, 0x11223344);
  TreeNode* b = createNode(*rt, rt->graphics.layerRoot, "W0/b", kMatchNonGroup, 0);
  // Both nodes now refer to one Layer record. Destroying W0/a may therefore only lower the count,
  // and the pixels stay reachable through W0/b.
  shareLayer(b, a);
  EXPECT_EQ(a->refCount, 2);
  destroyLayer(*rt, node("W0/a"));
  EXPECT_EQ(node("W0/a"), nullptr);
  EXPECT_EQ(pixel(*layerOf(node("W0/b")), 1, 1), 0x11223344u);
  EXPECT_EQ(a->refCount, 1);

  // The record keeps the address of this local pointer. When the last reference goes, destroyLayer
  // writes null through that address, so holder must still be alive then. The test does not read a
  // again afterwards.
  Layer* holder = a;
  a->otherRef = 1;
  a->otherHolder = reinterpret_cast<void**>(&holder);
  destroyLayer(*rt, node("W0/b"));
  EXPECT_EQ(holder, nullptr);

  destroyLayerTree(*rt, w0);
  // The window held a pointer to the display layer, which must not outlive the tree.
  EXPECT_EQ(rt->display.windows[0].displayLayer, nullptr);
  EXPECT_EQ(rt->graphics.layerRoot->firstChild, nullptr);
}

TEST_F(LayerTreeTest, VectorPrimitivesOnlyWhenTheSettingsAllowThem) {
  rt->settings.allowSse = false;
  rt->settings.allowSse2 = false;
  bindPrimitives(*rt);
  EXPECT_EQ(rt->graphics.primitiveLevel, PrimitiveLevel::Reference);
  // Comparing the function address shows that the table itself was bound again, not just the
  // recorded level.
  EXPECT_EQ(rt->graphics.primitives.lerpBytes, &reference::lerpBytes);
  rt->settings.allowSse2 = true;
  bindPrimitives(*rt);
  // availableLevels() lists levels from weakest to strongest, so back() is the best this processor
  // offers. SSE2 permission alone is enough to reach it, as allowSse is still false.
  EXPECT_EQ(rt->graphics.primitiveLevel, availableLevels().back());
}

}  // namespace
}  // namespace tamsel::test
