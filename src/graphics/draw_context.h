#pragma once
// What the pixel work of scaling and drawing needs from the runtime, gathered so
// that the filters run without one (tests and benchmarks build their own).

#include "graphics/scalers.h"
#include "graphics/draw_kernels.h"
#include "graphics/pixel_primitives.h"
#include "graphics/worker_pool.h"

namespace tamsel {

struct Runtime;

struct DrawContext {
  const DrawKernels* kernels = nullptr;
  const PrimitiveTable* primitives = nullptr;
  WorkerPool* pool = nullptr;      // rows are split across it; null: all on this thread
  ScaleTables* tables = nullptr;   // for the presentation scalers
  bool vectorAllowed = false;      // the user settings allow the processor extensions
};

// The runtime's kernels, primitives, workers and tables.
DrawContext drawContextOf(Runtime& rt);

// Runs body(firstRow, endRow) over [first, end) split across the context's pool
// (whole on this thread without one). `width` is the pixels per row, so that small
// jobs stay on this thread.
template <class Body>
void forEachRowPart(const DrawContext& context, int32_t first, int32_t end, int32_t width, const Body& body) {
  if (end <= first) return;
  if (!context.pool) {
    body(first, end);
    return;
  }
  WorkerJob job;
  job.firstRow = first;
  job.endRow = end;
  job.width = width;
  job.context = &body;
  runJob(*context.pool, job, [](const WorkerJob& part) {
    (*static_cast<const Body*>(part.context))(part.firstRow, part.endRow);
  });
}

}  // namespace tamsel
