/*
 * Carries out one layer definition: resolves the path, creates the node and record when they are
 * missing, then applies the arguments that are present in a fixed order. The helpers share a
 * `changed` flag, and when it ends up set the parent's area is marked once with the final position
 * and size. The order matters: the canvas arguments are checked before anything is created, the
 * image is loaded before a mask writes into its alpha bytes, and the canvas is built around the
 * result. A failing step returns -1 at once, and what earlier steps stored stays in place.
 */
#include "graphics/layer_define.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/runtime.h"
#include "graphics/compositor.h"
#include "graphics/image_load.h"
#include "graphics/layer.h"
#include "graphics/layer_path.h"
#include "graphics/node_tree.h"
#include "graphics/sprite_tiles.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {


// Passed as limits where an attribute has no range of its own; no 64-bit value lies outside them,
// so the limiting has no effect.
constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

// Engine switch 1: a new image layer without image file and shared layer is an error.
constexpr int kSwitchNewLayerNeedsImage = 1;

// Signed overflow is undefined in C++, so these three helpers calculate in unsigned 64-bit, where
// it wraps: the highest value plus 1 becomes the lowest.
int64_t wrappingAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrappingSubtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrappingMultiply(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// An attribute changed by an argument: the operator applied within the range,
// stored into the field's type; `changed` notes a new value.
template <typename Field>
void applyTo(Field& field, const LayerArgument& argument, int64_t minimum, int64_t maximum, bool& changed) {
  if (!argument.present) return;
  const Field old = field;
  // The range does not bind every operator, since applyOperator returns the value of a plain set
  // unlimited. For opacity, 200 plus 100 stops at 256, but setting 70000 is cut to 16 bits and
  // stored as 4464.
  field = static_cast<Field>(applyOperator(argument.assignOperator, static_cast<int64_t>(field), argument.value,
                                           minimum, maximum));
  // Compared after the cast, so a value that narrows to the old one does not count as a change.
  changed = changed || field != old;
}

// An attribute that takes the argument's value whatever its operator says.
template <typename Field>
void setDirect(Field& field, const LayerArgument& argument, bool& changed) {
  if (!argument.present) return;
  const Field old = field;
  // No range applies, just the cast: 256 stored into an 8-bit field becomes 0.
  field = static_cast<Field>(argument.value);
  changed = changed || field != old;
}

// Creates the layer a path names when there is none. 0 with `node` set, 0 with
// `node` null when nothing is to happen, -1 after a reported error.
int createLayer(Runtime& rt, const LayerDefinition& d, const std::string& path, int groupFlag, TreeNode*& node) {
  const bool image = d[kDefineImageFile].present;
  const bool shared = d[kDefineSharedLayer].present;
  if (groupFlag == kMatchGroup) {
    if (image || shared) {
      reportAt(rt, kImageForGroupCode, true, path);
      return -1;
    }
    // Returns 0 with `node` still null, which defineLayer takes as a quiet end of the command.
    if (!d[kDefineWidth].present || !d[kDefineHeight].present || !d[kDefinePriority].present) return 0;
    // Created with priority 1; defineLayer then applies the priority argument to that, so an add
    // of 5 on a new group ends at 6.
    if (!createGroupLayer(rt, path, static_cast<int32_t>(d[kDefineWidth].value),
                          static_cast<int32_t>(d[kDefineHeight].value), 1)) {
      return -1;
    }
    // createGroupLayer hands back the record, but the caller needs the node, so it is looked up by
    // path.
    node = findNode(rt, rt.graphics.layerRoot, path, kMatchGroup);
    return node ? 0 : -1;
  }

  if (!image && !shared) {
    if (rt.settings.engineSwitches[kSwitchNewLayerNeedsImage] == 0) return 0;
    reportAt(rt, kNewLayerWithoutImageCode, true, path);
    return -1;
  }
  if (!d[kDefinePriority].present) {
    reportAt(rt, kPriorityMissingCode, true, path);
    return -1;
  }
  Layer* sharedRecord = nullptr;
  // An image file takes precedence: when both arguments are given, the shared layer is not even
  // looked up.
  if (!image) {
    std::string sharedPath;
    int sharedFlag = 0;
    TreeNode* sharedNode = nullptr;
    // Resolved before the new node is created, so a missing shared layer leaves the tree as it
    // was.
    if (findLayerAt(rt, d[kDefineSharedLayer].text, sharedPath, sharedFlag, sharedNode) < 0) return -1;
    if (!sharedNode) {
      reportAt(rt, kLayerMissingCode, true, d.commandName, d[kDefineSharedLayer].text);
      return -1;
    }
    // Null when that node has no record; the new node then gets a record of its own below.
    sharedRecord = layerOf(sharedNode);
  }
  // Created with the priority of a new layer; the priority argument moves it.
  node = createNode(rt, rt.graphics.layerRoot, path, kMatchNonGroup, 1);
  if (!node) return -1;
  if (sharedRecord) {
    shareLayer(node, sharedRecord);
  } else if (!createLayerRecord(rt, node)) {
    return -1;
  }
  return 0;
}

// Alpha of every pixel := blue of the mask layer's pixel; the sizes must match.
int applyMaskImage(Runtime& rt, Layer& layer, const LayerArgument& argument) {
  std::string path;
  int flag = 0;
  TreeNode* maskNode = nullptr;
  if (findLayerAt(rt, argument.text, path, flag, maskNode) < 0) return -1;
  const Layer* mask = layerOf(maskNode);
  // A missing mask layer, or one without a record, leaves the image unchanged and is not an error.
  if (!mask) return 0;
  // One index runs over both buffers in the loop below, so equal sizes keep the reads inside the
  // mask's buffer and the rows aligned.
  if (mask->width != layer.width || mask->height != layer.height) {
    showPlainMessage(rt, "", engineText(EngineText::MaskSizeDiffers, rt.app.language));
    rt.app.stop = true;
    rt.app.fatalErrorSeen = true;
    return -1;
  }
  if (!layer.pixels || !mask->pixels) return 0;
  const size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  // Byte 0 of a pixel is blue and byte 3 alpha, so a mask pixel with blue 128 gives the layer's
  // pixel alpha 128.
  for (size_t i = 0; i < count; ++i) layer.pixels[i * 4 + 3] = mask->pixels[i * 4];
  // Without this flag the alpha bytes just written would not count in the blend.
  layer.useAlpha = 1;
  return 0;
}

// An existing group gets a cleared buffer of its new size and is composed again.
int resizeGroup(Runtime& rt, TreeNode* node, Layer& layer, const LayerDefinition& d) {
  // Starting from the current size lets one argument change one side: a 100 x 50 group given just
  // width 200 becomes 200 x 50.
  int32_t width = layer.width, height = layer.height;
  bool unused = false;
  applyTo(width, d[kDefineWidth], kLowest, kHighest, unused);
  applyTo(height, d[kDefineHeight], kLowest, kHighest, unused);
  layer.width = width;
  layer.height = height;
  // The result is stored even when null, because allocatePixels has released the old buffer by
  // then.
  layer.pixels = allocatePixels(rt, layer.pixels, width, height, node->name);
  if (!layer.pixels) return -1;
  // The reallocated buffer still holds rows laid out with the old stride, so all of it is cleared
  // before the children are composed into it.
  rt.graphics.primitives.zeroBytes(layer.pixels, pixelBufferBytes(width, height));
  markWhole(layer);
  markLayerArea(node);
  return composeLayer(rt, node, true);
}

// The loaded image moves into the top-left corner of an opaque black canvas.
int applyCanvas(Runtime& rt, TreeNode* node, Layer& layer, int64_t width64, int64_t height64) {
  const int32_t width = static_cast<int32_t>(width64);
  const int32_t height = static_cast<int32_t>(height64);
  // A separate buffer, not a resized one, because the stride changes with the width. Passing null
  // for the old buffer also keeps the image intact when this allocation fails.
  uint8_t* canvas = allocatePixels(rt, nullptr, width, height, node->name);
  if (!canvas) return -1;
  rt.graphics.primitives.fillWords(canvas, pixelBufferBytes(width, height), 0xFF000000u);
  if (layer.pixels) {
    // Copies the overlap of both sizes: a 300 x 100 image on a 200 x 200 canvas gives 100 rows of
    // 800 bytes, and the rest stays black.
    const int32_t rows = height < layer.height ? height : layer.height;
    const size_t bytes = static_cast<size_t>(width < layer.width ? width : layer.width) * 4;
    for (int32_t y = 0; y < rows; ++y) {
      std::memcpy(canvas + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                  layer.pixels + static_cast<size_t>(y) * static_cast<size_t>(layer.width) * 4, bytes);
    }
  }
  std::free(layer.pixels);
  layer.pixels = canvas;
  layer.width = width;
  layer.height = height;
  return 0;
}

void applyGpuParameters(Layer& layer, const LayerDefinition& d, bool& changed) {
  // The placement ids are not contiguous: 18 to 20 lie between them and belong to the three reals
  // handled below.
  static constexpr int kPlacementIds[6] = {14, 15, 16, 17, 21, 22};
  for (int i = 0; i < 6; ++i) applyTo(layer.gpuPlacement[i], d[kPlacementIds[i]], kLowest, kHighest, changed);
  for (int i = 0; i < 3; ++i) {
    // Computed in 64-bit integers, stored as floats.
    const LayerArgument& argument = d[18 + i];
    if (!argument.present) continue;
    const float old = layer.gpuReals[i];
    // Whole numbers above 2^24 may be rounded by the float: 16777217 is stored as 16777216. The
    // change test uses the stored value.
    layer.gpuReals[i] = static_cast<float>(applyOperator(argument.assignOperator, static_cast<int64_t>(old),
                                                         argument.value, kLowest, kHighest));
    changed = changed || layer.gpuReals[i] != old;
  }
  applyTo(layer.gpuLevel, d[23], 0, 256, changed);
  applyTo(layer.gpuColour, d[24], 0, 0x1000000, changed);
  setDirect(layer.gpuFlag, d[25], changed);
  if (d[kDefineGpuText].present && layer.gpuText != d[kDefineGpuText].text) {
    layer.gpuText = d[kDefineGpuText].text;
    changed = true;
  }
  applyTo(layer.gpuShaderParameter, d[27], 0, 256, changed);
}

}  // namespace

int64_t applyOperator(uint8_t op, int64_t current, int64_t value, int64_t minimum, int64_t maximum) {
  // Add uses just this upper limit and subtract just the lower one, so with a range of 0..256, 10
  // plus -50 gives -40.
  auto limitHigh = [&](int64_t v) { return v > maximum ? maximum : v; };
  auto limitLow = [&](int64_t v) { return v < minimum ? minimum : v; };
  switch (op) {
    case kAssignSet: return value;
    case kAssignAdd: return limitHigh(wrappingAdd(current, value));
    case kAssignSubtract: return limitLow(wrappingSubtract(current, value));
    case kAssignMultiply: return limitLow(limitHigh(wrappingMultiply(current, value)));
    case kAssignDivide:
      if (value == 0) return current;
      // The one quotient that does not fit wraps as the other operators do.
      return limitLow(limitHigh(value == -1 ? wrappingSubtract(0, current) : current / value));
    default: return current;
  }
}

int defineLayer(Runtime& rt, const LayerDefinition& d) {
  std::string path;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findLayerAt(rt, d[kDefinePath].text, path, groupFlag, node) < 0) return -1;
  const bool group = groupFlag == kMatchGroup;
  const bool canvas = !group && (d[kDefineWidth].present || d[kDefineHeight].present);
  if (canvas && !d[kDefineImageFile].present) {
    reportAt(rt, kCanvasWithoutImageCode, true, path);
    return -1;
  }
  if (canvas && !(d[kDefineWidth].present && d[kDefineHeight].present)) {
    reportAt(rt, kCanvasNeedsBothCode, true, path);
    return -1;
  }
  // Needed for a group that already exists, because createLayer and its own check run just for
  // missing layers.
  if (group && d[kDefineImageFile].present) {
    reportAt(rt, kImageForGroupCode, true, path);
    return -1;
  }

  const bool created = !node;
  if (created) {
    if (createLayer(rt, d, path, groupFlag, node) < 0) return -1;
    if (!node) return 0;
  }
  Layer& layer = *layerOf(node);
  // A new layer has to be marked even if no argument differs from the record's defaults.
  bool changed = created;

  if (d[kDefinePriority].present) {
    // For example, priority 3 minus 5 gives 1, while a plain set stores its value as given.
    const LayerArgument& argument = d[kDefinePriority];
    // Only the lowering operators stop at 1.
    const int64_t priority = applyOperator(argument.assignOperator, node->priority, argument.value, 1, kHighest);
    moveNode(node, priority);
    changed = true;
  }
  if (d[kDefineImageFile].present) {
    if (loadLayerImage(rt, layer, d[kDefineImageFile].text) < 0) {
      rt.app.stop = true;  // whatever the failure, the script does not go on
      return -1;
    }
    changed = true;
  }
  if (d[kDefineMaskImage].present && applyMaskImage(rt, layer, d[kDefineMaskImage]) < 0) return -1;
  // Just the name is stored and compared; no layer is looked up here.
  if (d[kDefineMaskLayer].present && layer.maskLayerName != d[kDefineMaskLayer].text) {
    layer.maskLayerName = d[kDefineMaskLayer].text;
    changed = true;
  }
  setDirect(layer.visible, d[kDefineVisible], changed);
  applyTo(layer.opacity, d[kDefineOpacity], 0, 256, changed);

  // Each axis is marked at its old place here, and the final markChildArea adds the new place.
  // Moving a layer of width 20 from x 10 to 50 dirties columns 10..29 and then 50..69, which unite
  // to 10..69.
  for (int id : {kDefineX, kDefineY}) {
    if (!d[id].present) continue;
    int64_t& field = id == kDefineX ? layer.x : layer.y;
    const int64_t next = applyOperator(d[id].assignOperator, field, d[id].value, kLowest, kHighest);
    if (next == field) continue;
    // The area the layer leaves is marked first.
    if (group) markLayerArea(node);
    else markChildArea(node);
    field = next;
    changed = true;
  }

  // A group created by this command already has its size and cleared buffer from createGroupLayer.
  if (group && !created && (d[kDefineWidth].present || d[kDefineHeight].present)) {
    if (resizeGroup(rt, node, layer, d) < 0) return -1;
    changed = true;
  }
  if (canvas) {
    // The two sizes are used as plain values; their operators are not applied.
    if (applyCanvas(rt, node, layer, d[kDefineWidth].value, d[kDefineHeight].value) < 0) return -1;
    changed = true;
  }
  applyTo(layer.maskLevel, d[kDefineMaskLevel], 0, 256, changed);
  setDirect(layer.maskSoftness, d[kDefineMaskSoftness], changed);
  setDirect(layer.blendMode, d[kDefineBlendMode], changed);
  applyGpuParameters(layer, d, changed);
  applyTo(layer.keepBuffer, d[kDefineKeepBuffer], 0, 1, changed);
  // Runs after all attributes of this command are stored, so the capture works on the finished
  // record.
  if (d[kDefineCapture].present && captureLayer(rt, node) < 0) return -1;

  if (changed) markChildArea(node);
  return 0;
}

}  // namespace tamsel
