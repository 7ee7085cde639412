/*
 * Defines layers through defineLayer on a headless runtime, then reads the node, the layer record
 * and its pixels back to compare them with the expected outcome. Images come from BMP files
 * written into the runtime's folder just before. Within a test the layer tree carries over from
 * one definition to the next, so later steps depend on the layers made earlier. The operator
 * arithmetic is tested apart, without a runtime.
 */
#include <gtest/gtest.h>

#include <climits>

#include "graphics/image_writer.h"
#include "graphics/layer_define.h"
#include "layer_fixture.h"

namespace tamsel::test {
namespace {

// Text arguments are written as {id, 0, 0, "text"}, because the members are filled in order and
// the text comes last. With only an id and a value the operator stays kAssignSet.
struct Arg {
  int id;
  int64_t value = 0;
  uint8_t op = kAssignSet;
  std::string text = {};
};

class LayerDefineTest : public LayerFixture {
 protected:
  int define(const std::string& path, const std::vector<Arg>& args) {
    LayerDefinition d;
    d.commandName = "LAYERDEF";
    d[kDefinePath].present = true;
    d[kDefinePath].text = path;
    for (const Arg& a : args) {
      d[a.id].present = true;
      d[a.id].value = a.value;
      d[a.id].assignOperator = a.op;
      d[a.id].text = a.text;
    }
    return defineLayer(*rt, d);
  }

  // A BMP file in the game folder, width x height of one colour.
  void bmpFile(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    // The cast comes first so that the product is formed in size_t. The buffer holds a row and a
    // pixel more than the image: 4 x 3 gives 12 + 4 + 1 = 17 pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height + width + 1, colour);
    folder.write(name, encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), width, height));
  }

  Layer* layer(const std::string& path, int groupFlag = kMatchNonGroup) { return layerOf(node(path, groupFlag)); }
};

TEST(ApplyOperator, EveryOperatorWithItsLimits) {
  struct Case {
    uint8_t op;
    int64_t current, value, expected;
  };
  // Adding stops only at the upper limit and subtracting only at the lower: 10 - (-500) = 510
  // passes 256, and 10 + (-100) = -90 passes 0. Division drops the fraction, so 100 / 7 gives 14.
  const Case cases[] = {
      {kAssignSet, 10, 999, 999},   // set ignores the limits
      {kAssignAdd, 200, 100, 256},  // limited to the maximum
      {kAssignAdd, 10, -100, -90},  // but not to the minimum
      {kAssignSubtract, 10, 30, 0},
      {kAssignSubtract, 10, -500, 510},
      {kAssignMultiply, 100, 3, 256},
      {kAssignMultiply, 100, -3, 0},
      {kAssignDivide, 100, 7, 14},
      {kAssignDivide, -100, 7, 0},
      {kAssignDivide, 100, 0, 100},  // a divisor 0 keeps the value
      {9, 123, 5, 123},              // unknown operator
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, applyOperator(c.op, c.current, c.value, 0, 256)) << int(c.op);
  EXPECT_EQ(LLONG_MIN, applyOperator(kAssignAdd, LLONG_MAX, 1, LLONG_MIN, LLONG_MAX)) << "wraps";
  // The true quotient 2^63 does not fit in int64_t, and a plain division would be undefined
  // behaviour, so the wrapped value is expected.
  EXPECT_EQ(LLONG_MIN, applyOperator(kAssignDivide, LLONG_MIN, -1, LLONG_MIN, LLONG_MAX));
}

TEST_F(LayerDefineTest, CreationRules) {
  bmpFile("bg.bmp", 4, 3, 0x00112233);
  struct Case {
    const char* what;
    std::string path;
    std::vector<Arg> args;
    int result;
    uint32_t code;  // 0: none
    bool exists;
  };
  // The rows run in order on one tree. Row "b" creates the layer that the later shared layer and
  // canvas rows name, and "g/" is absent until the row that gives it both a size and a priority.
  const std::vector<Case> cases = {
      {"image without priority", "a", {{kDefineImageFile, 0, 0, "bg"}}, -1, 100240, false},
      {"image", "b", {{kDefineImageFile, 0, 0, "bg"}, {kDefinePriority, 5}}, 0, 0, true},
      {"neither image nor shared layer", "c", {{kDefineOpacity, 3}}, -1, 101230, false},
      {"shared layer missing", "d", {{kDefineSharedLayer, 0, 0, "nothing"}, {kDefinePriority, 1}}, -1, 101250, false},
      {"image for a group", "g/", {{kDefineImageFile, 0, 0, "bg"}, {kDefinePriority, 1}}, -1, 101280, false},
      {"shared layer for a group", "g/", {{kDefineSharedLayer, 0, 0, "b"}}, -1, 101280, false},
      {"group without priority", "g/", {{kDefineWidth, 8}, {kDefineHeight, 8}}, 0, 0, false},
      {"group", "g/", {{kDefineWidth, 8}, {kDefineHeight, 6}, {kDefinePriority, 2}}, 0, 0, true},
      {"canvas without image", "b", {{kDefineWidth, 8}, {kDefineHeight, 8}}, -1, 100244, true},
      {"canvas of one side", "b", {{kDefineImageFile, 0, 0, "bg"}, {kDefineHeight, 8}}, -1, 100243, true},
      {"missing group on the way", "x/y", {{kDefineImageFile, 0, 0, "bg"}, {kDefinePriority, 1}}, -1, 100230, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Errors and the stop flag are cleared for each row, so that a failed row cannot affect the
    // check of the next one.
    rt->errors.reported.clear();
    rt->app.stop = false;
    EXPECT_EQ(c.result, define(c.path, c.args));
    EXPECT_EQ(c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{}, codes());
    const bool group = c.path.back() == '/';
    const std::string name = "W0/" + (group ? c.path.substr(0, c.path.size() - 1) : c.path);
    EXPECT_EQ(c.exists, layer(name, group ? kMatchGroup : kMatchNonGroup) != nullptr);
  }
  // The failed canvas rows asked for a height of 8 on this layer, so 4 x 3 shows that they changed
  // nothing.
  const Layer* image = layer("W0/b");
  EXPECT_EQ(4, image->width);
  EXPECT_EQ(3, image->height);
  EXPECT_EQ(0xFF112233u, pixel(*image, 3, 2));
  EXPECT_EQ(5, node("W0/b")->priority);
  EXPECT_EQ(8, layer("W0/g", kMatchGroup)->width);
  EXPECT_EQ(2, node("W0/g", kMatchGroup)->priority);

  // Switch 1 off: a new layer without image or shared layer is silently not made.
  rt->errors.reported.clear();
  rt->settings.engineSwitches[1] = 0;
  EXPECT_EQ(0, define("c", {{kDefineOpacity, 3}}));
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(nullptr, layer("W0/c"));
}

TEST_F(LayerDefineTest, AttributesFollowTheirOperatorsAndRanges) {
  bmpFile("a.bmp", 2, 2, 0x00FFFFFF);
  ASSERT_EQ(0, define("a", {{kDefineImageFile, 0, 0, "a"}, {kDefinePriority, 3}}));
  // Argument 14 ends in gpuPlacement[0], 19 as a float in gpuReals[1], 23 in gpuLevel and 26 in
  // gpuText.
  ASSERT_EQ(0, define("a", {{kDefineOpacity, 100, kAssignAdd},
                            {kDefineVisible, 0, kAssignAdd},  // direct: the operator is ignored
                            {kDefineMaskLevel, 300, kAssignSubtract},
                            {kDefineBlendMode, 7, kAssignMultiply},
                            {kDefineMaskSoftness, 12, kAssignDivide},
                            {kDefineKeepBuffer, 5, kAssignAdd},
                            {kDefinePriority, 10, kAssignSubtract},
                            {kDefineMaskLayer, 0, 0, "m"},
                            {14, 7, kAssignAdd},
                            {19, 9},
                            {23, 300, kAssignAdd},
                            {26, 0, 0, "fx"}}));
  const Layer& a = *layer("W0/a");
  EXPECT_EQ(256, a.opacity);
  EXPECT_EQ(0, a.visible);
  EXPECT_EQ(0, a.maskLevel);
  // Blend mode and softness come out as the given numbers although multiply and divide were
  // passed.
  EXPECT_EQ(7, a.blendMode);
  EXPECT_EQ(12, a.maskSoftness);
  EXPECT_EQ(1, a.keepBuffer);
  EXPECT_EQ(1, node("W0/a")->priority) << "subtracting stops at 1";
  EXPECT_EQ("m", a.maskLayerName);
  EXPECT_EQ(7, a.gpuPlacement[0]);
  EXPECT_EQ(9.0f, a.gpuReals[1]);
  EXPECT_EQ(256, a.gpuLevel);
  EXPECT_EQ("fx", a.gpuText);
}

TEST_F(LayerDefineTest, MovingMarksTheOldAndTheNewArea) {
  bmpFile("a.bmp", 2, 2, 0);
  ASSERT_EQ(0, define("a", {{kDefineImageFile, 0, 0, "a"}, {kDefinePriority, 1}, {kDefineX, 1}, {kDefineY, 1}}));
  // Clears the marks left by creating the layer, so that the rectangle checked below comes from
  // the move alone.
  resetDirtyState(rt->graphics.layerRoot);
  ASSERT_EQ(0, define("a", {{kDefineX, 9, kAssignAdd}}));
  const Layer& screenLayer = screen();
  EXPECT_TRUE(screenLayer.needsCompose);
  EXPECT_EQ(1, screenLayer.dirtyRect.left);
  EXPECT_EQ(1, screenLayer.dirtyRect.top);
  // Right and bottom are inclusive. The 2 x 2 layer moves from column 1 to 1 + 9 = 10 and then
  // covers columns 10 to 11; joined with the old columns 1 to 2 this gives 1 to 11.
  EXPECT_EQ(11, screenLayer.dirtyRect.right);
  EXPECT_EQ(2, screenLayer.dirtyRect.bottom);
}

TEST_F(LayerDefineTest, ASharedRecordFollowsBothNodesAndOutlivesOne) {
  bmpFile("a.bmp", 2, 2, 0);
  ASSERT_EQ(0, define("a", {{kDefineImageFile, 0, 0, "a"}, {kDefinePriority, 1}}));
  ASSERT_EQ(0, define("b", {{kDefineSharedLayer, 0, 0, "a"}, {kDefinePriority, 2}}));
  EXPECT_EQ(layer("W0/a"), layer("W0/b"));
  // Both nodes point to one record, so the opacity set through "b" is read through "a".
  ASSERT_EQ(0, define("b", {{kDefineOpacity, 77}}));
  EXPECT_EQ(77, layer("W0/a")->opacity);
  destroyLayer(*rt, node("W0/a"));
  ASSERT_NE(nullptr, layer("W0/b"));
  EXPECT_EQ(77, layer("W0/b")->opacity);
  // Destroying node "a" gave up one of the two references; the record lives on with the one of
  // "b".
  EXPECT_EQ(1, layer("W0/b")->refCount);
}

TEST_F(LayerDefineTest, MaskImageOfTheSameSizeOnly) {
  bmpFile("a.bmp", 2, 2, 0x00102030);
  bmpFile("m.bmp", 2, 2, 0x00000077);
  bmpFile("big.bmp", 3, 2, 0);
  for (const char* name : {"a", "m", "big"}) {
    ASSERT_EQ(0, define(name, {{kDefineImageFile, 0, 0, name}, {kDefinePriority, 1}}));
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, define("a", {{kDefineMaskImage, 0, 0, "big"}}));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("マスクレイヤ画像のサイズが異なります"));
  EXPECT_TRUE(rt->app.stop);
  EXPECT_EQ(0xFF102030u, pixel(*layer("W0/a"), 0, 0)) << "unchanged";
  EXPECT_EQ(0, layer("W0/a")->useAlpha);

  rt->app.stop = false;
  EXPECT_EQ(0, define("a", {{kDefineMaskImage, 0, 0, "m"}}));
  // The mask's low byte 0x77 replaces the alpha FF, and the colour 102030 stays.
  EXPECT_EQ(0x77102030u, pixel(*layer("W0/a"), 1, 1));
  EXPECT_EQ(1, layer("W0/a")->useAlpha);
  EXPECT_EQ(0, define("a", {{kDefineMaskImage, 0, 0, "none"}})) << "a missing mask layer is ignored";
}

TEST_F(LayerDefineTest, CanvasPadsWithOpaqueBlackAndGroupResizeDiscardsContent) {
  bmpFile("a.bmp", 2, 2, 0x00ABCDEF);
  ASSERT_EQ(0, define("a", {{kDefineImageFile, 0, 0, "a"}, {kDefinePriority, 1}, {kDefineWidth, 3}, {kDefineHeight, 4}}));
  const Layer& a = *layer("W0/a");
  ASSERT_EQ(3, a.width);
  ASSERT_EQ(4, a.height);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(x < 2 && y < 2 ? 0xFFABCDEFu : 0xFF000000u, pixel(a, x, y)) << x << "," << y;
  }

  ASSERT_EQ(0, define("g/", {{kDefineWidth, 6}, {kDefineHeight, 5}, {kDefinePriority, 2}}));
  Layer& g = *layer("W0/g", kMatchGroup);
  setPixel(g, 5, 4, 0x12345678);
  // Only the width is given: 6 + 2 = 8, and the height stays 5.
  ASSERT_EQ(0, define("g/", {{kDefineWidth, 2, kAssignAdd}}));
  EXPECT_EQ(8, g.width);
  EXPECT_EQ(5, g.height);
  for (int y = 0; y < 5; ++y) {
    // The mark at (5, 4) lies inside the new 8 x 5 area too, so content kept by the resize would
    // show up here.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(0u, pixel(g, x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace tamsel::test
