#include "graphics/scalers.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/pixel_primitives.h"

namespace tamsel {
namespace {

struct WeightCurve {
  uint8_t values[256];
  WeightCurve() {
    for (int v = 0; v < 256; ++v) {
      const double curved = std::floor(1.25 * (v - 128) + 128 + 0.5);
      values[v] = static_cast<uint8_t>(std::clamp(curved, 0.0, 255.0));
    }
  }
};

// One bilinear axis: position(i) = span x (256 i + f) / divisor + g in 1/256 source
// pixel, truncating toward zero; f and g carry the origin's fraction (f when the
// span exceeds the destination, g otherwise).
struct BilinearAxis {
  int64_t span = 0, divisor = 100, f = 0, g = 0, base = 0;

  BilinearAxis(int64_t origin, int64_t far, int64_t dstHundredths) {
    span = far - origin;
    divisor = dstHundredths - 100;
    if (divisor == 0) divisor = 100;
    const int64_t fraction = (origin % 100) * 256 / 100;
    if (span > dstHundredths) f = fraction;
    else g = fraction;
    base = origin / 100;
  }

  void at(int64_t i, int32_t& whole, uint8_t& weight) const {
    const int64_t position = span * (256 * i + f) / divisor + g;
    whole = static_cast<int32_t>(base + (position >> 8));
    weight = bilinearWeightCurve()[position & 255];
  }
};

void ensureSize(std::vector<int32_t>& v, size_t n) {
  if (v.size() < n) v.resize(std::max<size_t>(n, kScaleTableSize));
}
void ensureSize(std::vector<uint8_t>& v, size_t n) {
  if (v.size() < n) v.resize(std::max<size_t>(n, kScaleTableSize));
}

// The indices whose source lies inside 0..limit - 1: after the last negative one,
// up to the first one at or beyond the limit.
void validRange(const int32_t* source, int32_t count, int32_t limit, int32_t& begin, int32_t& end) {
  begin = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (source[i] < 0) begin = i + 1;
  }
  end = begin;
  while (end < count && source[end] < limit) ++end;
}

void clearRows(uint8_t* dst, int32_t dstWidth, int32_t first, int32_t end) {
  if (end > first) std::memset(dst + static_cast<size_t>(first) * dstWidth * 4, 0, static_cast<size_t>(end - first) * dstWidth * 4);
}

void clearOutsideColumns(uint8_t* row, int32_t dstWidth, int32_t firstColumn, int32_t endColumn) {
  std::memset(row, 0, static_cast<size_t>(firstColumn) * 4);
  std::memset(row + static_cast<size_t>(endColumn) * 4, 0, static_cast<size_t>(dstWidth - endColumn) * 4);
}

void runScalePart(const WorkerJob& part) {
  ScaleJob job = *static_cast<const ScaleJob*>(part.context);
  job.firstRow = part.firstRow;
  job.endRow = part.endRow;
  if (job.rowCache) job.rowCache += static_cast<size_t>(part.workerIndex) * job.rowCacheStride;
  runScaleJob(job);
}

// Rows first..end - 1 split across the pool (each part a job of the same kind), or
// all of them here without one.
void dispatchRows(ScaleContext& context, ScaleJob job, int32_t first, int32_t end, int32_t width) {
  job.firstRow = first;
  job.endRow = end;
  if (!context.pool) {
    runScaleJob(job);
    return;
  }
  WorkerJob rows;
  rows.kind = job.kind;
  rows.firstRow = first;
  rows.endRow = end;
  rows.width = width;
  rows.context = &job;
  runJob(*context.pool, rows, runScalePart);
}

// Job 11: destination pixel := source pixel at the row and column of the tables.
void nearestRows(const ScaleJob& job) {
  const ScaleTables& t = *job.tables;
  const int32_t dstWidth = static_cast<int32_t>(job.dstWidth);
  const auto* src = reinterpret_cast<const uint32_t*>(job.src);
  for (int32_t r = job.firstRow; r < job.endRow; ++r) {
    auto* row = reinterpret_cast<uint32_t*>(job.dst + static_cast<size_t>(r) * dstWidth * 4);
    clearOutsideColumns(reinterpret_cast<uint8_t*>(row), dstWidth, job.firstColumn, job.endColumn);
    const uint32_t* srcRow = src + static_cast<size_t>(t.rowSource[r]) * job.srcWidth;
    for (int32_t j = job.firstColumn; j < job.endColumn; ++j) row[j] = srcRow[t.columnSource[j]];
  }
}

// The filter, per channel, separated into a horizontal pass over each source row
// and a vertical pass over two filtered rows:
//   h = (a (256 - fx) + b fx) >> 8 for the pixel a of the column and its right neighbour b
//   value = (h_top (256 - fy) + h_bottom fy) >> 8
void plainHorizontalPass(const uint8_t* srcRow, const int32_t* columns, const uint8_t* fractions, int32_t first,
                         int32_t end, uint16_t* out) {
  for (int32_t j = first; j < end; ++j) {
    const uint8_t* a = srcRow + static_cast<size_t>(columns[j]) * 4;
    const unsigned fx = fractions[j];
    for (int ch = 0; ch < 4; ++ch) out[j * 4 + ch] = static_cast<uint16_t>((a[ch] * (256 - fx) + a[ch + 4] * fx) >> 8);
  }
}

void plainVerticalPass(const uint16_t* h0, const uint16_t* h1, unsigned fy, int32_t first, int32_t end, uint8_t* row) {
  for (size_t at = static_cast<size_t>(first) * 4; at < static_cast<size_t>(end) * 4; ++at) {
    row[at] = static_cast<uint8_t>((h0[at] * (256 - fy) + h1[at] * fy) >> 8);
  }
}

// Two filtered source rows, refilled only when the destination row moves on to
// other source rows: a source row serves every destination row that samples it.
struct FilteredRows {
  uint16_t* upper;
  uint16_t* lower;
  int64_t upperRow = INT64_MIN, lowerRow = INT64_MIN;

  template <class Filter>
  void moveTo(int64_t sy, Filter filter) {
    if (upperRow != sy) {
      if (lowerRow == sy) {
        std::swap(upper, lower);
        std::swap(upperRow, lowerRow);
      } else {
        filter(sy, upper);
        upperRow = sy;
      }
    }
    if (lowerRow != sy + 1) {
      filter(sy + 1, lower);
      lowerRow = sy + 1;
    }
  }
};

// One source row filtered horizontally for columns first..end - 1, per channel:
//   h = (a (256 - fx) + b fx) >> 8, computed as (a 256 + (b - a) fx) >> 8
// in sixteen-bit lanes: the sum is always 0..65280, so the lanes' wrap-around
// leaves it exact. Two columns per step.
void horizontalPass(const uint8_t* srcRow, const int32_t* offsets, const uint16_t* weights, int32_t first, int32_t end,
                    uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  int32_t j = first;
  for (; j + 2 <= end; j += 2) {
    const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(srcRow + offsets[j]));
    const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(srcRow + offsets[j + 1]));
    // a_j a_k b_j b_k
    const __m128i pq = _mm_shuffle_epi32(_mm_unpacklo_epi64(p, q), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i a = _mm_unpacklo_epi8(pq, zero);
    const __m128i b = _mm_unpackhi_epi8(pq, zero);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + static_cast<size_t>(j) * 4));
    const __m128i h = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4), _mm_srli_epi16(h, 8));
  }
  for (; j < end; ++j) {
    const uint8_t* a = srcRow + offsets[j];
    const unsigned fx = weights[static_cast<size_t>(j) * 4];
    for (int ch = 0; ch < 4; ++ch) out[j * 4 + ch] = static_cast<uint16_t>((a[ch] * (256 - fx) + a[ch + 4] * fx) >> 8);
  }
}

// Two horizontally filtered rows blended vertically: value = (h0 (256 - fy) + h1 fy) >> 8,
// as h0 256 + (h1 - h0) fy in sixteen-bit lanes (again never beyond 65280). Four
// columns per step.
void verticalPass(const uint16_t* h0, const uint16_t* h1, unsigned fy, int32_t first, int32_t end, uint8_t* row) {
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(fy));
  int32_t j = first;
  for (; j + 4 <= end; j += 4) {
    const size_t at = static_cast<size_t>(j) * 4;
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + at));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h0 + at + 8));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + at));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h1 + at + 8));
    const __m128i v0 = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a0, 8), _mm_mullo_epi16(_mm_sub_epi16(b0, a0), w)), 8);
    const __m128i v1 = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a1, 8), _mm_mullo_epi16(_mm_sub_epi16(b1, a1), w)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), _mm_packus_epi16(v0, v1));
  }
  for (; j < end; ++j) {
    for (int ch = 0; ch < 4; ++ch) {
      const size_t at = static_cast<size_t>(j) * 4 + ch;
      row[at] = static_cast<uint8_t>((h0[at] * (256 - fy) + h1[at] * fy) >> 8);
    }
  }
}

// Job 21: the rows' positions are computed here; the columns come as byte offsets
// and four-lane weights. Each source row is filtered horizontally once into the
// part's row cache and serves every destination row that samples it.
void bilinearRows(const ScaleJob& job) {
  const ScaleTables& t = *job.tables;
  const int32_t dstWidth = static_cast<int32_t>(job.dstWidth / 100);
  const BilinearAxis rows(job.originY, job.farY, job.dstHeight);
  const size_t srcStride = static_cast<size_t>(job.srcWidth) * 4;
  FilteredRows cache{job.rowCache, job.rowCache + static_cast<size_t>(dstWidth) * 4};
  const auto filter = [&](int64_t sy, uint16_t* out) {
    horizontalPass(job.src + static_cast<size_t>(sy) * srcStride, t.columnSource.data(), t.columnWeight.data(),
                   job.firstColumn, job.endColumn, out);
  };
  for (int32_t r = job.firstRow; r < job.endRow; ++r) {
    int32_t sy = 0;
    uint8_t fy = 0;
    rows.at(r, sy, fy);
    uint8_t* row = job.dst + static_cast<size_t>(r) * dstWidth * 4;
    clearOutsideColumns(row, dstWidth, job.firstColumn, job.endColumn);
    cache.moveTo(sy, filter);
    verticalPass(cache.upper, cache.lower, fy, job.firstColumn, job.endColumn, row);
  }
}

// Job 41: factor x factor blocks averaged per channel, rounded down; halving goes
// through the 2:1 row primitive.
void boxRows(const ScaleJob& job) {
  const int32_t n = job.factor;
  const int32_t dstWidth = static_cast<int32_t>(job.dstWidth);
  const size_t srcStride = static_cast<size_t>(job.srcWidth) * 4;
  const uint32_t area = static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
  for (int32_t r = job.firstRow; r < job.endRow; ++r) {
    uint8_t* out = job.dst + static_cast<size_t>(r) * dstWidth * 4;
    const uint8_t* block = job.src + static_cast<size_t>(r) * n * srcStride;
    if (n == 2 && job.primitives) {
      job.primitives->halveRows(out, block, static_cast<size_t>(job.srcWidth), static_cast<size_t>(dstWidth));
      continue;
    }
    for (int32_t x = 0; x < dstWidth; ++x) {
      uint32_t sums[4] = {0, 0, 0, 0};
      for (int32_t dy = 0; dy < n; ++dy) {
        const uint8_t* p = block + dy * srcStride + static_cast<size_t>(x) * n * 4;
        for (int32_t dx = 0; dx < n; ++dx) {
          for (int ch = 0; ch < 4; ++ch) sums[ch] += p[dx * 4 + ch];
        }
      }
      for (int ch = 0; ch < 4; ++ch) out[x * 4 + ch] = static_cast<uint8_t>(sums[ch] / area);
    }
  }
}

}  // namespace

const uint8_t* bilinearWeightCurve() {
  static const WeightCurve curve;
  return curve.values;
}

void bilinearPositions(int64_t origin, int64_t far, int64_t dstHundredths, int32_t count, int32_t* whole,
                       uint8_t* fraction) {
  const BilinearAxis axis(origin, far, dstHundredths);
  for (int32_t i = 0; i < count; ++i) axis.at(i, whole[i], fraction[i]);
}

void runScaleJob(const ScaleJob& job) {
  switch (job.kind) {
    case kJobNearestRows: nearestRows(job); break;
    case kJobBilinearRows: bilinearRows(job); break;
    case kJobBoxDownscaleRows: boxRows(job); break;
    default: break;
  }
}

void scaleNearest(ScaleContext& context, uint8_t* dst, const uint8_t* src, int32_t x0, int32_t y0, int32_t x1,
                  int32_t y1, int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight) {
  if (dstWidth <= 0 || dstHeight <= 0) return;
  ScaleTables& t = *context.tables;
  ensureSize(t.columnSource, dstWidth);
  ensureSize(t.rowSource, dstHeight);
  const int64_t stepX = (static_cast<int64_t>(x1) - x0 + 1) * 65536 / dstWidth;
  const int64_t stepY = (static_cast<int64_t>(y1) - y0 + 1) * 65536 / dstHeight;
  for (int32_t i = 0; i < dstWidth; ++i) t.columnSource[i] = static_cast<int32_t>(x0 + ((i * stepX) >> 16));
  for (int32_t i = 0; i < dstHeight; ++i) t.rowSource[i] = static_cast<int32_t>(y0 + ((i * stepY) >> 16));

  int32_t firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
  validRange(t.rowSource.data(), dstHeight, srcHeight, firstRow, endRow);
  validRange(t.columnSource.data(), dstWidth, srcWidth, firstColumn, endColumn);
  clearRows(dst, dstWidth, 0, firstRow);
  clearRows(dst, dstWidth, endRow, dstHeight);

  ScaleJob job;
  job.kind = kJobNearestRows;
  job.firstColumn = firstColumn;
  job.endColumn = endColumn;
  job.srcWidth = srcWidth;
  job.srcHeight = srcHeight;
  job.dstWidth = dstWidth;
  job.dstHeight = dstHeight;
  job.dst = dst;
  job.src = src;
  job.tables = &t;
  dispatchRows(context, job, firstRow, endRow, dstWidth);
}

namespace {

// What both bilinear scalers start from: the destination size, the source position
// and fraction of every column and row, and the columns and rows that read inside
// the source.
struct BilinearSpan {
  int32_t dstWidth = 0;
  int32_t dstHeight = 0;
  int32_t firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
};

// False when the destination is empty.
bool prepareBilinear(ScaleTables& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t srcWidth,
                     int32_t srcHeight, int64_t dstWidthHundredths, int64_t dstHeightHundredths, BilinearSpan& span) {
  span.dstWidth = static_cast<int32_t>(dstWidthHundredths / 100);
  span.dstHeight = static_cast<int32_t>(dstHeightHundredths / 100);
  if (span.dstWidth <= 0 || span.dstHeight <= 0) return false;
  ensureSize(t.columnSource, span.dstWidth);
  ensureSize(t.columnFraction, span.dstWidth);
  ensureSize(t.rowSource, span.dstHeight);
  ensureSize(t.rowFraction, span.dstHeight);
  bilinearPositions(x0, x1, dstWidthHundredths, span.dstWidth, t.columnSource.data(), t.columnFraction.data());
  bilinearPositions(y0, y1, dstHeightHundredths, span.dstHeight, t.rowSource.data(), t.rowFraction.data());
  validRange(t.rowSource.data(), span.dstHeight, srcHeight, span.firstRow, span.endRow);
  validRange(t.columnSource.data(), span.dstWidth, srcWidth, span.firstColumn, span.endColumn);
  return true;
}

}  // namespace

void scaleBilinear(ScaleContext& context, uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0, int64_t x1,
                   int64_t y1, int32_t srcWidth, int32_t srcHeight, int64_t dstWidthHundredths,
                   int64_t dstHeightHundredths) {
  ScaleTables& t = *context.tables;
  BilinearSpan span;
  if (!prepareBilinear(t, x0, y0, x1, y1, srcWidth, srcHeight, dstWidthHundredths, dstHeightHundredths, span)) return;
  const auto [dstWidth, dstHeight, firstRow, endRow, firstColumn, endColumn] = span;
  clearRows(dst, dstWidth, 0, firstRow);
  clearRows(dst, dstWidth, endRow, dstHeight);

  const size_t srcStride = static_cast<size_t>(srcWidth) * 4;
  if (t.rowCache.size() < static_cast<size_t>(dstWidth) * 8) t.rowCache.resize(static_cast<size_t>(dstWidth) * 8);
  FilteredRows cache{t.rowCache.data(), t.rowCache.data() + static_cast<size_t>(dstWidth) * 4};
  const auto filter = [&](int64_t sy, uint16_t* out) {
    plainHorizontalPass(src + static_cast<size_t>(sy) * srcStride, t.columnSource.data(), t.columnFraction.data(),
                        span.firstColumn, span.endColumn, out);
  };
  for (int32_t r = firstRow; r < endRow; ++r) {
    uint8_t* row = dst + static_cast<size_t>(r) * dstWidth * 4;
    clearOutsideColumns(row, dstWidth, firstColumn, endColumn);
    cache.moveTo(t.rowSource[r], filter);
    plainVerticalPass(cache.upper, cache.lower, t.rowFraction[r], firstColumn, endColumn, row);
  }
}

void scaleBilinearThreaded(ScaleContext& context, uint8_t* dst, const uint8_t* src, int64_t x0, int64_t y0,
                           int64_t x1, int64_t y1, int32_t srcWidth, int32_t srcHeight, int64_t dstWidthHundredths,
                           int64_t dstHeightHundredths) {
  ScaleTables& t = *context.tables;
  BilinearSpan span;
  if (!prepareBilinear(t, x0, y0, x1, y1, srcWidth, srcHeight, dstWidthHundredths, dstHeightHundredths, span)) return;
  const auto [dstWidth, dstHeight, firstRow, endRow, firstColumn, endColumn] = span;
  if (t.columnWeight.size() < static_cast<size_t>(dstWidth) * 4) {
    t.columnWeight.resize(std::max<size_t>(static_cast<size_t>(dstWidth), kScaleTableSize) * 4);
  }
  // Two filtered rows per part.
  const size_t cacheStride = static_cast<size_t>(dstWidth) * 4 * 2;
  const size_t parts = context.pool ? static_cast<size_t>(std::max(context.pool->workerCount, 1)) : 1;
  if (t.rowCache.size() < cacheStride * parts) t.rowCache.resize(cacheStride * parts);
  if (firstRow >= endRow || firstColumn >= endColumn) {
    clearRows(dst, dstWidth, 0, dstHeight);
    return;
  }
  clearRows(dst, dstWidth, 0, firstRow);
  clearRows(dst, dstWidth, endRow, dstHeight);
  for (int32_t j = firstColumn; j < endColumn; ++j) {
    for (int lane = 0; lane < 4; ++lane) t.columnWeight[static_cast<size_t>(j) * 4 + lane] = t.columnFraction[j];
    t.columnSource[j] *= 4;  // byte offsets from here on
  }

  ScaleJob job;
  job.kind = kJobBilinearRows;
  job.firstColumn = firstColumn;
  job.endColumn = endColumn;
  job.originX = x0;
  job.originY = y0;
  job.farX = x1;
  job.farY = y1;
  job.srcWidth = srcWidth;
  job.srcHeight = srcHeight;
  job.dstWidth = dstWidthHundredths;
  job.dstHeight = dstHeightHundredths;
  job.dst = dst;
  job.src = src;
  job.tables = &t;
  job.rowCache = t.rowCache.data();
  job.rowCacheStride = cacheStride;
  dispatchRows(context, job, firstRow, endRow, dstWidth);
}

void scaleBoxDown(ScaleContext& context, uint8_t* dst, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                  int32_t dstWidth, int32_t dstHeight) {
  if (dstWidth <= 0 || dstHeight <= 0) return;
  const int32_t factor = srcWidth / dstWidth;
  // Rows whose block would reach below the source have nothing to average.
  const int32_t rows = factor > 0 ? std::min(dstHeight, srcHeight / factor) : 0;
  clearRows(dst, dstWidth, rows, dstHeight);
  if (factor <= 0) return;
  ScaleJob job;
  job.kind = kJobBoxDownscaleRows;
  job.factor = factor;
  job.primitives = context.primitives;
  job.srcWidth = srcWidth;
  job.srcHeight = srcHeight;
  job.dstWidth = dstWidth;
  job.dstHeight = dstHeight;
  job.dst = dst;
  job.src = src;
  job.tables = context.tables;
  dispatchRows(context, job, 0, rows, dstWidth);
}

}  // namespace tamsel
