#pragma once
// The runtime's share for layers, primitives, blend tables and the compositor.

#include <memory>

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"
#include "graphics/processor_features.h"
#include "graphics/worker_pool.h"

namespace tamsel {

struct TreeNode;

struct GraphicsState {
  ProcessorFeatures processor;                        // detected at start-up
  PrimitiveLevel primitiveLevel = PrimitiveLevel::Reference;
  PrimitiveTable primitives{};                        // the reference routines until start-up binds
  const BlendTables* tables = nullptr;                // the shared tables, once built
  MaskWeights maskWeights{};                          // of the masked layer being drawn

  // The layer tree: the unnamed root (its record has the screen size and no
  // buffer) with the display layer "W0" under it. Relative layer paths are taken
  // from the base path of system variable 93 (treeBasePath in node_tree.h).
  TreeNode* layerRoot = nullptr;

  std::unique_ptr<WorkerPool> workers = std::make_unique<WorkerPool>();

  GraphicsState();
  GraphicsState(const GraphicsState&) = delete;
  GraphicsState& operator=(const GraphicsState&) = delete;
  ~GraphicsState();
};

}  // namespace tamsel
