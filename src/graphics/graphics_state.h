#pragma once
// The runtime's share for layers, primitives, blend tables and the compositor.

#include <memory>

#include "graphics/scalers.h"
#include "graphics/blend_tables.h"
#include "graphics/draw_kernels.h"
#include "graphics/frame_file.h"
#include "graphics/glyph_state.h"
#include "graphics/pixel_primitives.h"
#include "graphics/png_unfilter.h"
#include "graphics/processor_features.h"
#include "graphics/worker_pool.h"

namespace tamsel {

struct TreeNode;

struct GraphicsState {
  ProcessorFeatures processor;                        // detected at start-up
  PrimitiveLevel primitiveLevel = PrimitiveLevel::Reference;
  PrimitiveTable primitives{};                        // the reference routines until start-up binds
  DrawKernels drawKernels{};                          // bound with the primitives, same level
  PngUnfilterTable pngUnfilters{};                    // bound with the primitives, same level
  ScaleTables layerScaleTables;                       // kept between layer scalings
  // The shuffle filter's own generator (seeded at start-up); no other code draws from it.
  uint32_t pixelRandomState = 0;
  // Text style slot chosen by the drawing command's style argument; 0 after a command
  // without a transfer.
  int32_t drawTextStyleSlot = 0;
  const BlendTables* tables = nullptr;                // the shared tables, once built
  MaskWeights maskWeights{};                          // of the masked layer being drawn

  // The layer tree: the unnamed root (its record has the screen size and no
  // buffer) with the display layer "W0" under it. Relative layer paths are taken
  // from the base path of system variable 93 (treeBasePath in node_tree.h).
  TreeNode* layerRoot = nullptr;

  // Fonts, text styles and glyph caches (graphics/glyphs.h).
  GlyphState glyphs;

  // The one open frame file of the animation commands (graphics/animation.h).
  FrameFile animation;

  std::unique_ptr<WorkerPool> workers = std::make_unique<WorkerPool>();

  GraphicsState();
  GraphicsState(const GraphicsState&) = delete;
  GraphicsState& operator=(const GraphicsState&) = delete;
  ~GraphicsState();
};

}  // namespace tamsel
