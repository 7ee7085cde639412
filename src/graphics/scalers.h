#pragma once
// Software scalers of the presenter, shared with layer scaling: nearest neighbour,
// the sharpened bilinear filter (single-threaded and row-split into jobs), and the
// integer box reduction.
//
// Images are 32-bit pixels, bytes blue, green, red, alpha, rows top-down, stride
// width x 4. The bilinear filter reads one pixel to the right of and one row below
// each sample: a source must have the spare row and the 4 spare bytes every pixel
// buffer is allocated with (width x 4 x (height + 1) + 4 bytes).
//
// A source rectangle is given by its origin (x0, y0) and its far corner (x1, y1),
// both inclusive; for the bilinear filter in hundredths of a pixel, together with the
// destination size in hundredths. Destination pixels whose source lies outside the
// source image are cleared to 0.

#include <cstdint>
#include <vector>

#include "graphics/worker_pool.h"

namespace tamsel {

struct PrimitiveTable;

constexpr int kScaleTableSize = 8192;

// Per-operation tables, rebuilt by every call; kept between calls so that scaling a
// frame allocates nothing.
struct ScaleTables {
  std::vector<int32_t> columnSource;  // source column, or its byte offset (threaded bilinear)
  std::vector<int32_t> rowSource;     // source row
  std::vector<uint8_t> columnFraction;
  std::vector<uint8_t> rowFraction;
  std::vector<uint16_t> columnWeight;  // threaded bilinear: the column's weight in four lanes
  std::vector<uint16_t> rowCache;      // threaded bilinear: two filtered rows per worker
};

// One scaling operation's rows firstRow..endRow - 1 (job kinds kJobNearestRows,
// kJobBilinearRows, kJobBoxDownscaleRows of the worker pool).
struct ScaleJob {
  int32_t kind = 0;
  int32_t firstRow = 0, endRow = 0;
  int32_t firstColumn = 0, endColumn = 0;  // destination columns with a source
  int64_t originX = 0, originY = 0;        // source origin (hundredths for bilinear)
  int64_t farX = 0, farY = 0;              // source far corner (same units)
  int32_t srcWidth = 0, srcHeight = 0;
  int64_t dstWidth = 0, dstHeight = 0;     // destination size (hundredths for bilinear)
  uint8_t* dst = nullptr;
  const uint8_t* src = nullptr;
  const ScaleTables* tables = nullptr;
  int32_t factor = 0;                      // box reduction: source pixels per destination pixel
  const PrimitiveTable* primitives = nullptr;  // box reduction by 2: the 2:1 row primitive
  uint16_t* rowCache = nullptr;                // bilinear rows: this part's two filtered rows
  size_t rowCacheStride = 0;                   // elements per part
};

struct ScaleContext {
  ScaleTables* tables = nullptr;
  // Rows are split across the pool's workers; without a pool they run here.
  WorkerPool* pool = nullptr;
  const PrimitiveTable* primitives = nullptr;  // null: plain averaging for every factor
};

// The sharpening curve: clamp(round(1.25 x (v - 128) + 128), 0, 255).
const uint8_t* bilinearWeightCurve();

void scaleNearest(ScaleContext& context, uint8_t* dst, const uint8_t* src, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight);

void scaleBilinear(ScaleContext& context, uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0, int64_t x1,
                   int64_t y1, int32_t srcWidth, int32_t srcHeight, int64_t dstWidthHundredths,
                   int64_t dstHeightHundredths);

// The same result, rows split into jobs computed with the vector kernel.
void scaleBilinearThreaded(ScaleContext& context, uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0,
                           int64_t x1, int64_t y1, int32_t srcWidth, int32_t srcHeight, int64_t dstWidthHundredths,
                           int64_t dstHeightHundredths);

// Box reduction by the whole factor srcWidth / dstWidth: every destination pixel is
// the per-channel average (rounded down) of its factor x factor source block.
void scaleBoxDown(ScaleContext& context, uint8_t* dst, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                  int32_t dstWidth, int32_t dstHeight);

// Executes one job by its kind (what a worker does with it).
void runScaleJob(const ScaleJob& job);

// The bilinear source position of every destination column (or row): whole source
// pixel and 8-bit curved fraction. Exposed for tests and the dispatcher.
void bilinearPositions(int64_t origin, int64_t far, int64_t dstHundredths, int32_t count, int32_t* whole,
                       uint8_t* fraction);

}  // namespace tamsel
