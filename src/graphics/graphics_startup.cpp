/*
 * Sets up the graphics state, composes windows frame by frame and takes the state down again. One
 * primitive level, chosen from processor features and user settings, fills three function tables.
 * buildLayerTree stores the display layer's node in the main window, and composeWindows reaches
 * the layer through that window. The workers have their own start and stop calls, which
 * releaseGraphics does not make.
 */
#include "graphics/graphics_startup.h"

#include <ctime>

#include "app/runtime.h"
#include "graphics/compositor.h"
#include "graphics/glyphs.h"
#include "graphics/layer.h"

namespace tamsel {

// The vector level needs the processor's SSE (user settings slot 2) or SSE2
// (slot 3); with both forbidden the reference routines are bound, which is also
// how a frame is drawn without any vector routine for comparison.
void bindPrimitives(Runtime& rt) {
  GraphicsState& g = rt.graphics;
  g.processor = detectProcessor();
  // One permitted feature that the processor has is enough to open all vector levels: with SSE
  // allowed and SSE2 forbidden, the AVX2 level can still be chosen if it is available.
  const bool vector = (g.processor.sse && rt.settings.allowSse) || (g.processor.sse2 && rt.settings.allowSse2);
  g.primitiveLevel = PrimitiveLevel::Reference;
  if (vector && primitiveLevelAvailable(g.processor, PrimitiveLevel::Avx2)) g.primitiveLevel = PrimitiveLevel::Avx2;
  else if (vector && primitiveLevelAvailable(g.processor, PrimitiveLevel::Ssse3)) g.primitiveLevel = PrimitiveLevel::Ssse3;
  else if (vector && primitiveLevelAvailable(g.processor, PrimitiveLevel::Sse2)) g.primitiveLevel = PrimitiveLevel::Sse2;
  bindPrimitiveTable(g.primitives, g.primitiveLevel);
  bindDrawKernels(g.drawKernels, g.primitiveLevel);
  bindPngUnfilterTable(g.pngUnfilters, g.primitiveLevel);
}

void seedPixelRandom(Runtime& rt) {
  // A configured seed wins over both clocks, even in a headless run.
  if (rt.settings.randomSeed) rt.graphics.pixelRandomState = *rt.settings.randomSeed;
  else if (rt.settings.headless) rt.graphics.pixelRandomState = platformNow(rt.platform) / 1000;
  else rt.graphics.pixelRandomState = static_cast<uint32_t>(std::time(nullptr));
}

void buildBlendTables(Runtime& rt) { rt.graphics.tables = &blendTables(); }

int buildLayerTree(Runtime& rt) {
  GraphicsState& g = rt.graphics;
  DisplayWindow& main = rt.display.windows[0];
  // A second call keeps the existing tree and reports success.
  if (g.layerRoot) return 0;
  g.layerRoot = createRootNode(rt);
  if (!g.layerRoot) return -1;
  Layer* root = createLayerRecord(rt, g.layerRoot);
  if (!root) return -1;
  root->width = main.width;
  root->height = main.height;
  if (!createGroupLayer(rt, "W0", main.width, main.height, 1)) return -1;
  // The lookup depends on the group layer having just been created under this name.
  main.displayLayer = findNode(rt, g.layerRoot, "W0", kMatchGroup);
  layerOf(main.displayLayer)->displayRef = 1;
  treeBasePath(rt, TreeBase::Layers) = "W0";
  return 0;
}

void startBlendWorkers(Runtime& rt) { startWorkers(*rt.graphics.workers, rt.app.workerCount); }

void stopBlendWorkers(Runtime& rt) { stopWorkers(*rt.graphics.workers); }

void releaseGraphics(Runtime& rt) {
  GraphicsState& g = rt.graphics;
  // Glyphs are released before the root test, so fonts are closed even when no layer tree was ever
  // built.
  releaseGlyphs(g.glyphs);
  if (!g.layerRoot) return;
  destroyLayerTree(rt, g.layerRoot);
  // Clearing the pointer keeps the GraphicsState destructor from freeing the tree a second time,
  // and lets buildLayerTree build a new one.
  g.layerRoot = nullptr;
}

int composeWindows(Runtime& rt) {
  for (DisplayWindow& window : rt.display.windows) {
    Layer* layer = layerOf(window.displayLayer);
    if (layer && layer->visible && layer->changed) composeLayer(rt, window.displayLayer, false);
    // The stop flag is tested after every window, composed or not, so the remaining windows are
    // skipped as soon as it is set.
    if (rt.app.stop) return 1;
  }
  return 0;
}

void resetLayerDirtyState(Runtime& rt) {
  // Without a tree, before it is built or after release, there is nothing to reset.
  if (rt.graphics.layerRoot) resetDirtyState(rt.graphics.layerRoot);
}


}  // namespace tamsel
