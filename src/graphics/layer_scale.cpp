/*
 * Resamples a rectangle of a 4-byte-per-pixel image to a new size. scaleLayer picks or allocates
 * the receiving buffer and calls scalePixels, which sends the mode to a presentation scaler, to
 * tableFilter or to a plain clear. tableFilter builds position tables, narrows them to the
 * destination rows and columns that start inside the source, clears the rest and passes the
 * FilterImage to convolutionRows or reductionRows. The narrowing has to come first, as the kernels
 * are given just the covered ranges.
 */
#include "graphics/layer_scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/runtime.h"
#include "graphics/layer.h"
#include "graphics/scale_filters.h"

namespace tamsel {
namespace {

// Rectangles wider or higher than this are not scaled (their positions would not
// fit the arithmetic); the result is cleared.
constexpr int64_t kLargestSpan = int64_t{1} << 30;
// The presentation scalers take 32-bit coordinates.
constexpr int64_t kLargestPixelCoordinate = int64_t{1} << 24;
// Mode 21 keeps its rectangle in hundredths, so this bound is about 10.7 million pixels.
constexpr int64_t kLargestHundredths = int64_t{1} << 30;

void clearImage(uint8_t* dst, int32_t width, int32_t height) {
  std::memset(dst, 0, static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
}

// Entries per destination pixel, and whether positions are in 1/256 pixel.
int entriesPerPixel(int mode) { return mode == 42 ? 4 : mode == 41 || mode == 43 ? 2 : 1; }
// In these modes p >> 8 is the whole pixel and p & 255 the fraction; the other table modes store
// whole pixels.
bool inSubpixels(int mode) { return mode == 31 || mode == 41 || mode == 51; }

void buildPositions(int mode, int64_t span, int32_t count, std::vector<int64_t>& positions) {
  const int64_t n = static_cast<int64_t>(count) * entriesPerPixel(mode);
  positions.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    // Span 100 and count 3, i = 1: mode 31 gives (100 * 21845) >> 8 = 8533, which is pixel 33 and
    // 85/256; mode 43 has n = 6 and gives 100 / 6 = 16. With spans up to kLargestSpan the first
    // product stays below 2^46.
    positions[static_cast<size_t>(i)] = inSubpixels(mode) ? (span * (65536 * i / n)) >> 8 : i * span / n;
  }
}

// The covered destination range of one axis.
void coveredRange(int mode, const std::vector<int64_t>& positions, int32_t count, int64_t origin, int32_t limit,
                  int32_t& begin, int32_t& end) {
  // A pixel's first entry is its start, so mode 42 looks at entries 0, 4, 8 and so on.
  const int step = entriesPerPixel(mode);
  auto start = [&](int32_t c) {
    const int64_t p = positions[static_cast<size_t>(c) * step];
    return origin + (inSubpixels(mode) ? p >> 8 : p);
  };
  begin = 0;
  for (int32_t c = 0; c < count; ++c) {
    // Positions never decrease, so begin ends up just past the last start before the source:
    // origin -2 with starts 0, 1, 2 gives -2, -1, 0 and begin = 2.
    if (start(c) < 0) begin = c + 1;
  }
  // When no start falls inside the source, end stays equal to begin, which tableFilter takes as
  // nothing to draw.
  end = begin;
  while (end < count && start(end) < limit) ++end;
}

// One table-driven scaling. The struct borrows dst and src but owns the position tables, whose
// entries do not include x0 and y0; users add those. The row and column ranges are half-open and
// count destination pixels.
struct FilterImage {
  uint8_t* dst;
  int32_t width, height;
  const uint8_t* src;
  int32_t srcWidth, srcHeight;
  int64_t x0, y0;
  std::vector<int64_t> columns, rows;
  int32_t firstRow, endRow, firstColumn, endColumn;
};

// Needed because scaleLayer may pass a reused buffer that still holds an earlier image, and the
// kernels are asked for covered pixels only.
void clearOutsideCovered(const FilterImage& f) {
  for (int32_t k = 0; k < f.height; ++k) {
    uint8_t* row = f.dst + static_cast<size_t>(k) * f.width * 4;
    if (k < f.firstRow || k >= f.endRow) {
      std::memset(row, 0, static_cast<size_t>(f.width) * 4);
      continue;
    }
    std::memset(row, 0, static_cast<size_t>(f.firstColumn) * 4);
    std::memset(row + static_cast<size_t>(f.endColumn) * 4, 0, static_cast<size_t>(f.width - f.endColumn) * 4);
  }
}

// The weights of the bicubic vector kernel: for every row fraction fy and column
// fraction fx the 16 tap weights trunc(factor_y * factor_x / 256) and their sum,
// built once (2 MB), so that a row only looks its fraction up.
struct BicubicWeights {
  std::vector<int16_t> weights = std::vector<int16_t>(256 * 256 * 16);
  std::vector<int32_t> sums = std::vector<int32_t>(256 * 256);
  BicubicWeights() {
    const int16_t* b = bicubicFactors();
    for (int fy = 0; fy < 256; ++fy) {
      for (int fx = 0; fx < 256; ++fx) {
        int32_t sum = 0;
        // The row fraction is the outer index, so convolutionRows can select one row's block with
        // a single offset of rowFraction * 256 * 16.
        int16_t* w = weights.data() + (fy * 256 + fx) * 16;
        for (int dy = -1; dy <= 2; ++dy) {
          for (int dx = -1; dx <= 2; ++dx) {
            // Each index is the distance from tap to position in 1/256 pixel: fx = 64 puts the
            // four taps at 320, 64, 192 and 448. Fraction 0 with tap 2 reads index 512, the
            // highest used here.
            const int32_t v = b[std::abs(256 * dy - fy)] * b[std::abs(256 * dx - fx)] / 256;
            w[(dy + 1) * 4 + dx + 1] = static_cast<int16_t>(v);
            sum += v;
          }
        }
        sums[static_cast<size_t>(fy * 256 + fx)] = sum;
      }
    }
  }
};

// Row parts may ask for the table at the same time; a function-local static is constructed once
// and other callers wait for it.
const BicubicWeights& bicubicWeights() {
  static const BicubicWeights table;
  return table;
}

// Five column factors and their sum for every column fraction. The row factors are not tabulated
// here: convolutionRows works them out once per row.
struct LanczosColumns {
  int16_t factors[256 * 5];
  int32_t sums[256];
  LanczosColumns() {
    const int16_t* l = lanczosFactors();
    for (int f = 0; f < 256; ++f) {
      sums[f] = 0;
      for (int d = -2; d <= 2; ++d) {
        // Fraction 255 with tap -2 reads index 767, the highest used here.
        factors[f * 5 + d + 2] = l[std::abs(256 * d - f)];
        sums[f] += factors[f * 5 + d + 2];
      }
    }
  }
};

const LanczosColumns& lanczosColumns() {
  static const LanczosColumns table;
  return table;
}

// Modes 31 and 51: the row kernel on the columns whose taps all lie inside the
// source, the per-pixel routine on the others.
void convolutionRows(const DrawContext& context, const FilterImage& f, int mode) {
  // Taps reach 1 (bicubic) or 2 (Lanczos-2) pixels before and 2 after the position.
  const int reach = mode == 31 ? 1 : 2;
  const int tail = 2;
  std::vector<int32_t> columnSource(static_cast<size_t>(f.width));
  std::vector<uint8_t> columnFraction(static_cast<size_t>(f.width));
  for (int32_t c = f.firstColumn; c < f.endColumn; ++c) {
    // Position 8533 with x0 = 10 gives source column 43 and fraction 85. The cast fits because
    // covered starts lie between 0 and srcWidth - 1.
    columnSource[static_cast<size_t>(c)] = static_cast<int32_t>(f.x0 + (f.columns[static_cast<size_t>(c)] >> 8));
    columnFraction[static_cast<size_t>(c)] = static_cast<uint8_t>(f.columns[static_cast<size_t>(c)] & 255);
  }
  const int64_t count = static_cast<int64_t>(f.srcWidth) * f.srcHeight;
  auto rows = [&](int32_t first, int32_t end) {
    const LanczosColumns& lanczos = lanczosColumns();
    const int16_t* l = lanczosFactors();
    // Local to one call of the lambda, so separate row parts do not share a cache.
    LanczosRowCache cache;
    for (int32_t k = first; k < end; ++k) {
      FilterRowJob job;
      job.dst = f.dst + static_cast<size_t>(k) * f.width * 4;
      job.src = f.src;
      job.srcWidth = f.srcWidth;
      job.srcHeight = f.srcHeight;
      job.sourceRow = f.y0 + (f.rows[static_cast<size_t>(k)] >> 8);
      job.rowFraction = static_cast<int32_t>(f.rows[static_cast<size_t>(k)] & 255);
      job.columnSource = columnSource.data();
      job.columnFraction = columnFraction.data();
      job.coveredFirst = f.firstColumn;
      job.coveredEnd = f.endColumn;
      job.cache = &cache;
      // The job keeps a pointer to this array, so it has to live through all three kernel calls of
      // the row.
      int16_t rowFactors[5];
      if (mode == 31) {
        const BicubicWeights& bicubic = bicubicWeights();
        job.weights = bicubic.weights.data() + job.rowFraction * 256 * 16;
        job.weightSums = bicubic.sums.data() + job.rowFraction * 256;
      } else {
        job.rowFactorSum = 0;
        for (int d = -2; d <= 2; ++d) {
          rowFactors[d + 2] = l[std::abs(256 * d - job.rowFraction)];
          job.rowFactorSum += rowFactors[d + 2];
        }
        job.rowFactors = rowFactors;
        job.weights = lanczos.factors;
        job.weightSums = lanczos.sums;
      }
      // Columns whose lowest and highest tap index lie inside the source.
      auto lowest = [&](int32_t c) { return (job.sourceRow - reach) * f.srcWidth + columnSource[static_cast<size_t>(c)] - reach; };
      // Both tests use the linear pixel index, not x and y apart. In mode 31 with a source 100
      // wide, row 10 and column 0 give a lowest index of 899, which counts as inside, while row 0
      // gives column - 101, so the whole row goes to the edge routine.
      auto highest = [&](int32_t c) { return (job.sourceRow + tail) * f.srcWidth + columnSource[static_cast<size_t>(c)] + tail; };
      int32_t inner = f.firstColumn;
      while (inner < f.endColumn && lowest(inner) < 0) ++inner;
      int32_t innerEnd = f.endColumn;
      while (innerEnd > inner && highest(innerEnd - 1) >= count) --innerEnd;
      auto edge = mode == 31 ? draw_reference::bicubicRow : draw_reference::lanczosRow;
      // The three ranges together cover each column once. If no column qualifies, inner equals
      // endColumn and the later two ranges are empty.
      job.firstColumn = f.firstColumn;
      job.endColumn = inner;
      edge(job);
      job.firstColumn = innerEnd;
      job.endColumn = f.endColumn;
      edge(job);
      job.firstColumn = inner;
      job.endColumn = innerEnd;
      (mode == 31 ? context.kernels->bicubicRow : context.kernels->lanczosRow)(job);
    }
  };
  forEachRowPart(context, f.firstRow, f.endRow, f.width, rows);
}

void reductionRows(const DrawContext& context, const FilterImage& f, int mode) {
  ReductionJob job;
  job.dst = f.dst;
  job.dstWidth = f.width;
  job.firstColumn = f.firstColumn;
  job.endColumn = f.endColumn;
  job.src = f.src;
  job.srcWidth = f.srcWidth;
  job.srcHeight = f.srcHeight;
  job.x0 = f.x0;
  job.y0 = f.y0;
  // The job borrows the vectors of f, which must stay unresized until the reduction returns.
  job.columnPositions = f.columns.data();
  job.rowPositions = f.rows.data();
  job.byteAverage = context.vectorAllowed;
  job.firstRow = f.firstRow;
  job.endRow = f.endRow;
  // The last covered rows differ from the others; one pass keeps them in order.
  if (mode == 41) reduceBilinearFour(job);
  else if (mode == 42) reducePointEight(job);
  else reducePointFour(job);
}

// Modes 31, 41, 42, 43 and 51.
void tableFilter(const DrawContext& context, uint8_t* dst, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                 const ScaleRequest& r, int32_t width, int32_t height) {
  // Division truncates towards zero and both edges are inclusive: left 150 and right 1049 become
  // pixels 1 to 10, a span of 10.
  const int64_t x0 = r.left / 100, y0 = r.top / 100;
  const int64_t span = r.right / 100 - x0 + 1, rowSpan = r.bottom / 100 - y0 + 1;
  const bool reduction = r.mode >= 41 && r.mode <= 43;
  // Tested before buildPositions, whose arithmetic relies on the span limit. A reduction to the
  // same size passes; 10 pixels asked to become 11 are cleared.
  if (span <= 0 || rowSpan <= 0 || span > kLargestSpan || rowSpan > kLargestSpan ||
      (reduction && (span < width || rowSpan < height))) {
    clearImage(dst, width, height);
    return;
  }
  FilterImage f{dst, width, height, src, srcWidth, srcHeight, x0, y0, {}, {}, 0, 0, 0, 0};
  buildPositions(r.mode, span, width, f.columns);
  buildPositions(r.mode, rowSpan, height, f.rows);
  coveredRange(r.mode, f.columns, width, x0, srcWidth, f.firstColumn, f.endColumn);
  coveredRange(r.mode, f.rows, height, y0, srcHeight, f.firstRow, f.endRow);
  if (f.firstColumn >= f.endColumn || f.firstRow >= f.endRow) {
    clearImage(dst, width, height);
    return;
  }
  clearOutsideCovered(f);
  if (r.mode == 31 || r.mode == 51) convolutionRows(context, f, r.mode);
  else reductionRows(context, f, r.mode);
}

// Applied before narrowing to 32 bits, so a far-off coordinate stays far off instead of wrapping
// round.
int64_t limited(int64_t v, int64_t bound) { return std::clamp(v, -bound, bound); }

}  // namespace

void scalePixels(const DrawContext& context, uint8_t* dst, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                 const ScaleRequest& r) {
  const int32_t width = static_cast<int32_t>(r.widthHundredths / 100);
  const int32_t height = static_cast<int32_t>(r.heightHundredths / 100);
  // A size below 100 hundredths truncates to 0, and dst is then left untouched.
  if (width <= 0 || height <= 0) return;
  ScaleContext scalers;
  scalers.tables = context.tables;
  scalers.pool = context.pool;
  scalers.primitives = context.primitives;
  switch (r.mode) {
    case 10: {
      const int64_t b = kLargestPixelCoordinate;
      scaleNearest(scalers, dst, src, static_cast<int32_t>(limited(r.left / 100, b)),
                   static_cast<int32_t>(limited(r.top / 100, b)), static_cast<int32_t>(limited(r.right / 100, b)),
                   static_cast<int32_t>(limited(r.bottom / 100, b)), srcWidth, srcHeight, width, height);
      return;
    }
    case 21: {
      const int64_t b = kLargestHundredths;
      auto scale = context.vectorAllowed ? scaleBilinearThreaded : scaleBilinear;
      // The size goes back to hundredths after truncation, so 1050 is passed as 1000.
      scale(scalers, dst, src, limited(r.left, b), limited(r.top, b), limited(r.right, b), limited(r.bottom, b),
            srcWidth, srcHeight, static_cast<int64_t>(width) * 100, static_cast<int64_t>(height) * 100);
      return;
    }
    case 44:
      // The rectangle is not passed on: this mode works from the whole source.
      scaleBoxDown(scalers, dst, src, srcWidth, srcHeight, width, height);
      return;
    case 31:
    case 41:
    case 42:
    case 43:
    case 51:
      tableFilter(context, dst, src, srcWidth, srcHeight, r, width, height);
      return;
    default:
      clearImage(dst, width, height);
  }
}

// Without a destination the source is also the receiver, and the result then goes to a new buffer
// because the scalers still need the old pixels. A given destination node must already carry a
// layer record.
int scaleLayer(Runtime& rt, TreeNode* sourceNode, TreeNode* destinationNode, const ScaleRequest& request) {
  Layer* source = layerOf(sourceNode);
  if (!source || !source->pixels) return 0;
  const int32_t width = static_cast<int32_t>(request.widthHundredths / 100);
  const int32_t height = static_cast<int32_t>(request.heightHundredths / 100);
  TreeNode* receiverNode = destinationNode ? destinationNode : sourceNode;
  Layer* receiver = layerOf(receiverNode);
  // Marks the area while the layer still has its old size; the call at the end marks it with the
  // new one.
  markChildArea(receiverNode);

  // A destination that shares the source's buffer is never written in place.
  const bool reusable = destinationNode && receiver->pixels && receiver->pixels != source->pixels;
  const bool sameSize = reusable && receiver->width == width && receiver->height == height;
  // Strictly larger both ways: a 200 x 100 keepBuffer layer takes a 150 x 80 result in place, but
  // 150 x 100 gets a new buffer.
  const bool keep = reusable && receiver->keepBuffer && receiver->width > width && receiver->height > height;
  uint8_t* out = sameSize || keep ? receiver->pixels : allocatePixels(rt, nullptr, width, height, receiverNode->name);
  // Leaves before any field of the receiver has changed.
  if (!out) return -1;
  scalePixels(drawContextOf(rt), out, source->pixels, source->width, source->height, request);
  if (out != receiver->pixels) {
    // Must follow scalePixels: without a destination this is the buffer it has just read.
    std::free(receiver->pixels);
    receiver->pixels = out;
    if (destinationNode) receiver->useAlpha = source->useAlpha;
  }
  // A kept buffer is now described by the smaller size, and later calls compare against that.
  receiver->width = width;
  receiver->height = height;
  markChildArea(receiverNode);
  return 0;
}

}  // namespace tamsel
