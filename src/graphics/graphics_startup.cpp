#include "graphics/graphics_startup.h"

#include "app/runtime.h"

namespace tamsel {

// Layers, kernels and the compositor are not built yet: frames draw nothing.
void bindPrimitives(Runtime&) {}
void buildBlendTables(Runtime&) {}
int buildLayerTree(Runtime&) { return 0; }
void startBlendWorkers(Runtime&) {}
void stopBlendWorkers(Runtime&) {}
void releaseGraphics(Runtime&) {}
int composeWindows(Runtime&) { return 0; }
void resetLayerDirtyState(Runtime&) {}
bool writeSnapshot(Runtime&, const std::string&) { return false; }

}  // namespace tamsel
