/*
 * Carries out the layer and animation commands: each handler reads its arguments, finds the layer
 * a path names where it needs one, and leaves the changes to the graphics functions. Defining a
 * layer gathers the given arguments into one LayerDefinition before anything is applied. Queries
 * go the other way, from the node and its Layer to a script variable, with one selector answered
 * per call. The animation commands share a single open frame file in rt.graphics.animation, so
 * opening, showing and querying refer to the same file.
 */
#include "commands/layer_commands.h"

#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "graphics/animation.h"
#include "graphics/layer.h"
#include "graphics/layer_define.h"
#include "graphics/layer_path.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

// Decides which field of a LayerArgument is filled, text or value. An id left out here would be
// evaluated as a number.
bool isDefineTextArgument(int id) {
  return id == kDefinePath || id == kDefineGpuText || id == kDefineImageFile || id == kDefineSharedLayer ||
         id == kDefineMaskImage || id == kDefineMaskLayer;
}

// LAYERGET's descriptors.
enum : int {
  // The values are the argument indexes scripts use, so they are fixed. They are not the order of
  // testing: answerLayerGet looks at the mask selectors 8 to 10 before 4 to 6.
  kGetExists = 1,
  kGetVisible = 2,
  kGetOpacity = 3,
  kGetX = 4,
  kGetY = 5,
  kGetPriority = 6,
  kGetMaskLevel = 8,
  kGetMaskName = 9,
  kGetMaskSoftness = 10,
  kGetBlendMode = 11,
  kGetWidth = 12,
  kGetHeight = 13,
  kGetColourAtPoint = 14,
  kGetAlphaAtPoint = 15,
  kGetPixelAtPoint = 16,
  kGetOwnColour = 17,
  kGetOpaqueBounds = 18,
  kGetResult = 19,
  kGetPointX = 20,
  kGetPointY = 21,
};

constexpr int kWindowCountForPoints = 4;

// The layer's own pixel (x, y) as 0xAARRGGBB; false outside the layer or when it
// has no buffer.
bool ownPixel(const Layer& layer, int64_t x, int64_t y, uint32_t& pixel) {
  // These bounds are what keep the read inside the buffer; callers pass coordinates straight from
  // scripts or from the pointer.
  if (!layer.pixels || x < 0 || y < 0 || x >= layer.width || y >= layer.height) return false;
  // Rows follow each other without padding, four bytes a pixel: in a layer 100 wide, (5, 2) is
  // pixel 205 and starts at byte 820. The size_t casts come before the multiplication so that a
  // large layer does not overflow 32 bits.
  const uint8_t* p = layer.pixels + (static_cast<size_t>(y) * static_cast<size_t>(layer.width) +
                                     static_cast<size_t>(x)) * 4;
  // The bytes lie in memory as blue, green, red, alpha: 10 20 30 FF (hex) becomes 0xFF302010.
  pixel = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
          static_cast<uint32_t>(p[3]) << 24;
  return true;
}

// The layer's pixel under a point of window `windowValue` (clamped to 0..3): the
// point is arguments 20 and 21, each defaulting to the pointer's position in that
// window. False outside the window or the layer.
bool pixelUnderWindowPoint(Runtime& rt, const TreeNode* node, int64_t windowValue, uint32_t& pixel) {
  // A window value of -2 becomes 0 and 7 becomes 3, so the index below stays within the four
  // windows.
  const int64_t number = windowValue < 0 ? 0 : windowValue >= kWindowCountForPoints ? kWindowCountForPoints - 1
                                                                                      : windowValue;
  const DisplayWindow& window = rt.display.windows[number];
  const int64_t x = hasArgument(rt, kGetPointX) ? argumentInteger(rt, kGetPointX) : window.mouseX;
  const int64_t y = hasArgument(rt, kGetPointY) ? argumentInteger(rt, kGetPointY) : window.mouseY;
  if (x < 0 || y < 0 || x >= window.width || y >= window.height) return false;
  int64_t originX = 0, originY = 0;
  // Layer positions are relative to their parents, so the origin is the sum up the tree. The root,
  // which has no parent, is not counted, and nodes without a layer add nothing. A layer at x 10
  // inside one at x 100 starts at 110, so window x 115 is its column 5.
  for (const TreeNode* n = node; n && n->parent; n = n->parent) {
    if (const Layer* layer = layerOf(n)) {
      originX += layer->x;
      originY += layer->y;
    }
  }
  return ownPixel(*layerOf(node), x - originX, y - originY, pixel);
}

// Selector 18: 1 the top row, 2 the bottom row, 3 the left column, 4 the right
// column of the pixels whose alpha is not 0; -1 when there is none; 0 for any other
// `which`.
int64_t opaqueBound(const Layer& layer, int64_t which) {
  if (which < 1 || which > 4) return 0;
  // top stays -1 until a pixel is found and so doubles as the "none" mark; left starts at the
  // largest value so that the first pixel found lowers it.
  int64_t top = -1, bottom = -1, left = INT64_MAX, right = -1;
  for (int32_t y = 0; layer.pixels && y < layer.height; ++y) {
    const uint8_t* row = layer.pixels + static_cast<size_t>(y) * static_cast<size_t>(layer.width) * 4;
    for (int32_t x = 0; x < layer.width; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      // Rows are visited downwards, so the first hit fixes the top and the latest hit is the
      // bottom.
      if (top < 0) top = y;
      bottom = y;
      if (x < left) left = x;
      if (x > right) right = x;
    }
  }
  if (top < 0) return -1;
  // The order matches `which` 1 to 4. With visible pixels at (3, 2) and (7, 5) the answers are 2,
  // 5, 3 and 7.
  const int64_t bounds[4] = {top, bottom, left, right};
  return bounds[which - 1];
}

int answerLayerGet(Runtime& rt, const TreeNode* node, const VariableRef& target) {
  // The node must carry a layer, as it is dereferenced without a test. When several selectors are
  // given, the first one tested below answers and the rest are ignored.
  const Layer& layer = *layerOf(node);
  auto integer = [&](int64_t value) { return storeResultInteger(rt, target, value); };
  auto selector = [&](int id) { return argumentInteger(rt, id); };
  uint32_t pixel = 0;
  if (hasArgument(rt, kGetExists)) return integer(1);
  if (hasArgument(rt, kGetVisible)) return integer(layer.visible);
  if (hasArgument(rt, kGetOpacity)) return integer(layer.opacity);
  if (hasArgument(rt, kGetMaskLevel)) return integer(layer.maskLevel);
  if (hasArgument(rt, kGetMaskName)) return storeResultText(rt, target, layer.maskLayerName);
  if (hasArgument(rt, kGetMaskSoftness)) return integer(layer.maskSoftness);
  if (hasArgument(rt, kGetX)) return integer(layer.x);
  if (hasArgument(rt, kGetY)) return integer(layer.y);
  if (hasArgument(rt, kGetPriority)) return integer(node->priority);
  if (hasArgument(rt, kGetBlendMode)) return integer(layer.blendMode);
  if (hasArgument(rt, kGetWidth)) return integer(layer.width);
  if (hasArgument(rt, kGetHeight)) return integer(layer.height);
  if (hasArgument(rt, kGetColourAtPoint)) {
    // The selector's own value is the window number. A miss answers -1 because 0 is a real colour,
    // black.
    const bool inside = pixelUnderWindowPoint(rt, node, selector(kGetColourAtPoint), pixel);
    return integer(inside ? static_cast<int64_t>(pixel & 0xFFFFFF) : -1);
  }
  if (hasArgument(rt, kGetAlphaAtPoint)) {
    const bool inside = pixelUnderWindowPoint(rt, node, selector(kGetAlphaAtPoint), pixel);
    return integer(inside ? static_cast<int64_t>(pixel >> 24) : -1);
  }
  if (hasArgument(rt, kGetPixelAtPoint)) {
    const bool inside = pixelUnderWindowPoint(rt, node, selector(kGetPixelAtPoint), pixel);
    // The signed cast keeps all 32 bits, so pixels with alpha 128 or more come out negative:
    // opaque black, 0xFF000000, is -16777216.
    return integer(inside ? static_cast<int32_t>(pixel) : -1);
  }
  if (hasArgument(rt, kGetOwnColour)) {
    // Here the point is in the layer's own coordinates, so the pointer cannot stand in for a
    // missing one and both arguments are required.
    if (!hasArgument(rt, kGetPointX) || !hasArgument(rt, kGetPointY)) {
      reportAt(rt, kPointNeedsBothCode, true, commandName(rt, kCommandLayerGet),
               descriptorName(rt, kCommandLayerGet, kGetOwnColour));
      return -1;
    }
    const bool inside = ownPixel(layer, selector(kGetPointX), selector(kGetPointY), pixel);
    return integer(inside ? static_cast<int64_t>(pixel & 0xFFFFFF) : -1);
  }
  // Argument 20 is not a coordinate here but the choice of edge; left out, it is 0 and the answer
  // is 0.
  if (hasArgument(rt, kGetOpaqueBounds)) return integer(opaqueBound(layer, argumentInteger(rt, kGetPointX, 0)));
  return integer(0);
}

}  // namespace

int commandLayerDef(Runtime& rt) {
  if (readArguments(rt, kCommandLayerDef) < 0) return -1;
  LayerDefinition d;
  d.commandName = std::string(commandName(rt, kCommandLayerDef));
  // The operator is handed on with its operand, not applied, since the layer's current values are
  // not known here. A number that cannot be read ends the command before defineLayer, so no part
  // of the definition takes effect.
  for (int id = 0; id < kDefineArgumentCount; ++id) {
    const ArgumentPosition* position = argumentAt(rt, id);
    if (!position) continue;
    LayerArgument& argument = d[id];
    argument.present = true;
    argument.assignOperator = position->assignOperator;
    // A game whose definitions give an argument another kind than ours gets 0 or
    // "" for it: the table keeps the values of earlier commands in the other field.
    if (isDefineTextArgument(id)) {
      if (position->kind == kArgumentString) argument.text = std::string(argumentText(rt, id));
    } else if (!readIntegerOfAnyKind(rt, id, argument.value)) {
      return -1;
    }
  }
  return defineLayer(rt, d);
}

int commandLayerDel(Runtime& rt) {
  if (readArguments(rt, kCommandLayerDel) != 0) return -1;
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findLayerAt(rt, argumentText(rt, 0), path, groupFlag, node) < 0) return -1;
  if (!node) return 0;
  // The area has to be marked while the node still exists; after the destroy calls the pointer
  // must not be used.
  markChildArea(node);
  if (groupFlag == kMatchGroup) destroyLayerTree(rt, node);
  else destroyLayer(rt, node);
  return 0;
}

int commandLayerGet(Runtime& rt) {
  if (readArguments(rt, kCommandLayerGet) != 0) return -1;
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  // The path is resolved even when no result variable is given, so a failing lookup still ends the
  // command with -1.
  if (findLayerAt(rt, argumentText(rt, 0), path, groupFlag, node) < 0) return -1;
  // Without a result variable there is nowhere to answer.
  if (!hasArgument(rt, kGetResult)) return 0;
  const VariableRef target = argumentReference(rt, kGetResult);
  if (rt.app.stop) return -1;
  if (node) answerLayerGet(rt, node, target);
  else storeResultEmpty(rt, target);
  return rt.app.stop ? -1 : 0;
}

int commandAnimSet(Runtime& rt) {
  if (readArguments(rt, kCommandAnimSet) != 0) return -1;
  TreeNode* node = nullptr;
  // The layer is looked up before the file is opened, so a missing layer leaves the current
  // animation untouched. Opening comes before showing, which lets one command open a file and show
  // a frame of it. A frame number without a layer does nothing.
  if (hasArgument(rt, 0)) {
    std::string path;
    int groupFlag = 0;
    if (findLayerAt(rt, argumentText(rt, 0), path, groupFlag, node) < 0) return -1;
    if (!node) {
      if (groupFlag == kMatchGroup) reportAt(rt, kNoSuchGroupCode, true, path);
      else reportAt(rt, kLayerMissingCode, true, commandName(rt, kCommandAnimSet), argumentText(rt, 0));
      return -1;
    }
  }
  if (hasArgument(rt, 1) && openAnimation(rt, argumentText(rt, 1)) != 0) return -1;
  if (hasArgument(rt, 2) && node && showAnimationFrame(rt, node, argumentInteger(rt, 2)) != 0) return -1;
  return 0;
}

int commandAnimFree(Runtime& rt) {
  if (readArguments(rt, kCommandAnimFree) != 0) return -1;
  closeAnimation(rt);
  return 0;
}

int commandAnimGet(Runtime& rt) {
  if (readArguments(rt, kCommandAnimGet) != 0) return -1;
  if (!hasArgument(rt, 0)) return 0;
  const FrameFile& file = rt.graphics.animation;
  // Indexed by selector, so entry 0 is only a filler. The loop stops at the first selector
  // present: with 2 and 4 both given, headerWords[0] is answered.
  const int64_t answers[5] = {0, file.frameCount(), file.headerWords[0], file.headerWords[1], file.headerWords[2]};
  for (int selector = 1; selector <= 4; ++selector) {
    if (!hasArgument(rt, selector)) continue;
    const VariableRef target = argumentReference(rt, 0);
    if (!rt.app.stop) storeResultInteger(rt, target, answers[selector]);
    break;
  }
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
