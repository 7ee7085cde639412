#pragma once
// The runtime's share for layers, primitives, blend tables and the compositor.

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"
#include "graphics/processor_features.h"

namespace tamsel {

struct GraphicsState {
  ProcessorFeatures processor;                        // detected at start-up
  PrimitiveLevel primitiveLevel = PrimitiveLevel::Reference;
  PrimitiveTable primitives{};                        // bound at start-up; never rebound
  const BlendTables* tables = nullptr;                // the shared tables, once built
  MaskWeights maskWeights{};                          // of the masked layer being drawn
};

}  // namespace tamsel
