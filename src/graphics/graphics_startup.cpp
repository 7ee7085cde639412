#include "graphics/graphics_startup.h"

#include "app/runtime.h"

namespace tamsel {

// The vector level needs the processor's SSE (user settings slot 2) or SSE2
// (slot 3); with both forbidden the reference routines are bound, which is also
// how a frame is drawn without any vector routine for comparison.
void bindPrimitives(Runtime& rt) {
  GraphicsState& g = rt.graphics;
  g.processor = detectProcessor();
  const bool vector = (g.processor.sse && rt.settings.allowSse) || (g.processor.sse2 && rt.settings.allowSse2);
  g.primitiveLevel = PrimitiveLevel::Reference;
  if (vector && primitiveLevelAvailable(g.processor, PrimitiveLevel::Avx2)) g.primitiveLevel = PrimitiveLevel::Avx2;
  else if (vector && primitiveLevelAvailable(g.processor, PrimitiveLevel::Sse2)) g.primitiveLevel = PrimitiveLevel::Sse2;
  bindPrimitiveTable(g.primitives, g.primitiveLevel);
}

void buildBlendTables(Runtime& rt) { rt.graphics.tables = &blendTables(); }

// Layers and the compositor are not built yet: frames draw nothing.
int buildLayerTree(Runtime&) { return 0; }
void startBlendWorkers(Runtime&) {}
void stopBlendWorkers(Runtime&) {}
void releaseGraphics(Runtime&) {}
int composeWindows(Runtime&) { return 0; }
void resetLayerDirtyState(Runtime&) {}
bool writeSnapshot(Runtime&, const std::string&) { return false; }

}  // namespace tamsel
