#include "graphics/graphics_state.h"

#include "graphics/glyphs.h"
#include "graphics/layer.h"

namespace tamsel {

GraphicsState::GraphicsState() {
  bindPrimitiveTable(primitives, PrimitiveLevel::Reference);
  bindDrawKernels(drawKernels, PrimitiveLevel::Reference);
  bindPngUnfilterTable(pngUnfilters, PrimitiveLevel::Reference);
}

// A runtime thrown away without shut-down (tests) still frees its layers.
GraphicsState::~GraphicsState() {
  if (workers) stopWorkers(*workers);
  if (layerRoot) freeLayerTree(layerRoot);
  releaseGlyphs(glyphs);
}

}  // namespace tamsel
