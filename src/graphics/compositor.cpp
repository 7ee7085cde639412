/*
 * Draws the children of a group, bottom to top, into the group's own buffer. composeLayer settles
 * the rectangle and the lowest child worth drawing, composes nested groups before blending them,
 * and hands each remaining child to runJob, whose parts run runBlendJob over ranges of rows. The
 * mask weights live in one table of the runtime that is rewritten for each masked child, so the
 * rows of one job must be finished before the next child is prepared.
 */
#include "graphics/compositor.h"

#include <algorithm>
#include <string>

#include "app/runtime.h"
#include "graphics/blend_kernels.h"
#include "graphics/layer.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {


// A child's rectangle in its parent's pixels; positions count as 32-bit values.
LayerRect placement(const Layer& layer) {
  // Widening to 64 bits after the 32-bit cast keeps x + width - 1 from overflowing. Right and
  // bottom are inclusive: x = 10 with width 5 spans 10..14.
  const int64_t x = static_cast<int32_t>(layer.x);
  const int64_t y = static_cast<int32_t>(layer.y);
  return {x, y, x + layer.width - 1, y + layer.height - 1};
}

int maskLevelOf(const Layer& layer) { return std::clamp<int>(layer.maskLevel, 0, 256); }

// Level 256 switches a named mask off, so such a child can still cover what lies below it.
bool hasMaskInEffect(const Layer& layer) { return !layer.maskLayerName.empty() && maskLevelOf(layer) < 256; }

// A child that hides everything below it within `dirty`.
bool coversOpaquely(const Layer& c, const LayerRect& dirty) {
  if (!c.visible || clampBlendMode(c.blendMode) != 0 || clampOpacity(c.opacity) != 256 || c.useAlpha ||
      hasMaskInEffect(c) || !c.pixels) {
    return false;
  }
  const LayerRect r = placement(c);
  return r.left <= dirty.left && r.top <= dirty.top && r.right >= dirty.right && r.bottom >= dirty.bottom;
}

void clipToBuffer(LayerRect& r, const Layer& p) {
  r.left = std::clamp<int64_t>(r.left, 0, p.width - 1);
  r.right = std::clamp<int64_t>(r.right, 0, p.width - 1);
  r.top = std::clamp<int64_t>(r.top, 0, p.height - 1);
  r.bottom = std::clamp<int64_t>(r.bottom, 0, p.height - 1);
}

void clearRectangle(const PrimitiveTable& primitives, Layer& p, const LayerRect& r) {
  // An inverted width would wrap to a huge byte count; an inverted height merely ends the loop at
  // once.
  if (r.right < r.left) return;
  const size_t bytes = static_cast<size_t>(r.right - r.left + 1) * 4;
  for (int64_t y = r.top; y <= r.bottom; ++y) {
    primitives.zeroBytes(p.pixels + (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(r.left)) * 4,
                         bytes);
  }
}

// Finds the mask layer of `child`: 0 with `mask` set or null (no mask in effect), or
// -1 after a reported error.
int findMask(Runtime& rt, const TreeNode* node, const Layer& child, const Layer*& mask) {
  mask = nullptr;
  if (child.maskLayerName.empty() || !rt.graphics.layerRoot) return 0;
  std::string path;
  // The path is resolved before the mask level is looked at, so a path that fails to resolve is an
  // error even at level 256.
  if (resolvePath(rt, child.maskLayerName, treeBasePath(rt, TreeBase::Layers), false, path) < 0) return -1;
  const Layer* found = layerOf(findNode(rt, rt.graphics.layerRoot, path, kMatchNonGroup));
  // A mask layer without a buffer yet is as good as a missing one.
  if (!found || !found->pixels || maskLevelOf(child) >= 256) return 0;
  // The mask is read at the same coordinates as the child's pixels, so the sizes must agree.
  if (found->width != child.width || found->height != child.height) {
    reportAt(rt, kMaskSizeCode, true, node->name, child.width, child.height, child.maskLayerName, found->width,
             found->height);
    return -1;
  }
  mask = found;
  return 0;
}

template <typename Byte>
Byte* pixelAt(Byte* pixels, int32_t width, int64_t x, int64_t y) {
  return pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
}

}  // namespace

// Rows are offsets from the job's source and destination positions, so parts with separate row
// ranges write separate destination rows. The kernel is chosen once per part, and an unknown kind
// draws nothing.
void runBlendJob(const WorkerJob& job) {
  const PrimitiveTable& primitives = *job.primitives;
  const Layer& p = *job.destination;
  const Layer& k = *job.source;
  // The kernels count bytes, not pixels.
  const size_t count = static_cast<size_t>(job.width) * 4;
  RowKernel row = nullptr;
  MaskedRowKernel maskedRow = nullptr;
  switch (job.kind) {
    case kJobBlendPlain: row = selectPlainKernel(job.blendMode, job.opacity); break;
    case kJobBlendAlpha: row = selectAlphaKernel(job.blendMode, job.opacity); break;
    case kJobBlendMasked: maskedRow = selectMaskedKernel(job.blendMode, job.opacity); break;
    case kJobBlendAlphaMasked: maskedRow = selectAlphaMaskedKernel(job.blendMode); break;
    default: return;
  }
  for (int32_t r = job.firstRow; r < job.endRow; ++r) {
    uint8_t* dst = pixelAt(p.pixels, p.width, job.destinationX, static_cast<int64_t>(job.destinationY) + r);
    const uint8_t* src = pixelAt(k.pixels, k.width, job.sourceX, static_cast<int64_t>(job.sourceY) + r);
    if (row) {
      row(primitives, dst, src, job.opacity, count);
    } else {
      const uint8_t* mask = pixelAt(job.maskPixels, job.mask->width, job.sourceX,
                                    static_cast<int64_t>(job.sourceY) + r);
      maskedRow(primitives, dst, src, mask, *job.maskWeights, count);
    }
  }
}

int composeLayer(Runtime& rt, TreeNode* node, bool fromCommand) {
  Layer* p = layerOf(node);
  if (!p) return 0;
  // Set before the early return, so a group that needs no composing still gets the right flag for
  // its parent's blend.
  p->useAlpha = fromCommand ? 0 : 1;
  if (!p->pixels || !p->needsCompose || p->width <= 0 || p->height <= 0) return 0;

  LayerRect& dirty = p->dirtyRect;
  // dirty is a reference, so the clipping changes the layer's stored rectangle.
  clipToBuffer(dirty, *p);
  LayerRect& present = p->presentRect;
  present.left = std::min(present.left, dirty.left);
  present.top = std::min(present.top, dirty.top);
  present.right = std::max(present.right, dirty.right);
  present.bottom = std::max(present.bottom, dirty.bottom);
  if (p->presentAll) {
    p->presentAll = 0;
    present = {0, 0, p->width - 1, p->height - 1};
  }

  TreeNode* start = nullptr;
  // Walks down from the topmost child and stops at the first that covers the rectangle; groups
  // below it are not composed either.
  for (TreeNode* k = node->lastChild; k && !start; k = k->prev) {
    const Layer* c = layerOf(k);
    if (c && coversOpaquely(*c, dirty)) start = k;
  }
  if (!start) {
    clearRectangle(rt.graphics.primitives, *p, dirty);
    start = node->firstChild;
  }

  for (TreeNode* k = start; k; k = k->next) {
    Layer* c = layerOf(k);
    if (!c) continue;
    // This comes before the visibility tests, so hidden groups are composed too, and before
    // useAlpha is read below, because the call clears it.
    if (k->isGroup) composeLayer(rt, k, true);
    const int opacity = clampOpacity(c->opacity);
    // Mask level 0 would leave each pixel unchanged, so the child is skipped before its mask path
    // is even resolved.
    if (!c->visible || opacity == 0 || (!c->maskLayerName.empty() && maskLevelOf(*c) == 0) || !c->pixels) continue;
    const LayerRect r = placement(*c);
    // With a child at x = -10, 50 wide, and a dirty range of 0..99, x0 is 0 and x1 is 39: 40
    // columns are drawn, starting at source column 10.
    const int64_t x0 = std::max(r.left, dirty.left), y0 = std::max(r.top, dirty.top);
    const int64_t x1 = std::min(r.right, dirty.right), y1 = std::min(r.bottom, dirty.bottom);
    if (x1 < x0 || y1 < y0) continue;

    const Layer* mask = nullptr;
    if (findMask(rt, k, *c, mask) != 0) return -1;

    WorkerJob job;
    const bool alpha = c->useAlpha != 0;
    job.kind = mask ? (alpha ? kJobBlendAlphaMasked : kJobBlendMasked) : (alpha ? kJobBlendAlpha : kJobBlendPlain);
    job.firstRow = 0;
    job.endRow = static_cast<int32_t>(y1 - y0 + 1);
    job.width = static_cast<int32_t>(x1 - x0 + 1);
    job.sourceX = static_cast<int32_t>(x0 - r.left);
    job.sourceY = static_cast<int32_t>(y0 - r.top);
    job.destinationX = static_cast<int32_t>(x0);
    job.destinationY = static_cast<int32_t>(y0);
    job.destination = p;
    job.source = c;
    job.primitives = &rt.graphics.primitives;
    job.opacity = opacity;
    job.blendMode = clampBlendMode(c->blendMode);
    if (mask) {
      job.mask = mask;
      job.maskPixels = mask->pixels;
      // Nested groups have already been composed by now, so they cannot overwrite these weights
      // before the job uses them.
      buildMaskWeights(rt.graphics.maskWeights, maskLevelOf(*c), c->maskSoftness, opacity);
      job.maskWeights = &rt.graphics.maskWeights;
    }
    runJob(*rt.graphics.workers, job, runBlendJob);
  }
  return 0;
}

}  // namespace tamsel
