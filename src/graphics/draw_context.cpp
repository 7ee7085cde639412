/*
 * Gathers the runtime's drawing state into a context of borrowed pointers, which must not outlive
 * the runtime's graphics state.
 */
#include "graphics/draw_context.h"

#include "app/runtime.h"

namespace tamsel {

DrawContext drawContextOf(Runtime& rt) {
  GraphicsState& g = rt.graphics;
  DrawContext context;
  context.kernels = &g.drawKernels;
  context.primitives = &g.primitives;
  context.pool = g.workers.get();
  context.tables = &g.layerScaleTables;
  context.vectorAllowed = g.processor.sse && rt.settings.allowSse;
  return context;
}

}  // namespace tamsel
