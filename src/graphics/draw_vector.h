#pragma once
// The vector forms of the drawing kernels, written once with 128-bit operations and
// compiled twice: by draw_vector_sse2.cpp (-msse2) and by draw_vector_avx2.cpp
// (-mavx2), where the parts marked __AVX2__ use the 256-bit operations (four-lane
// double division for Lanczos-2, gathered loads for rotation).
//
// Every form gives exactly the reference bytes:
// - filter sums are exact integers (16-bit taps times bytes with madd; Lanczos-2 as
//   row factors times per-row horizontal sums, below 2^31); a quotient trunc(n / d)
//   is taken from the correctly rounded division of the two exact values, for
//   |n| < 2^24 in single precision (bicubic: 16 taps of at most 256 x 255; blur: at
//   most 65535 x 255) and in double precision otherwise, so the rounding cannot
//   cross an integer; or, with 32-bit multiplies (AVX2 file), from an estimate
//   corrected by the remainder;
// - brightness is a saturating byte add or subtract, negative an exclusive or.
//
// Include only from those two files, inside an unnamed namespace after their own
// includes, so that no function compiled for the wider set can be chosen for the
// other file.

#include <emmintrin.h>
#if defined(__AVX2__)
#include <immintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/draw_kernels.h"

namespace vector_draw {

using namespace tamsel;

inline __m128i loadPixels4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline __m128i loadPixel(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// Four int32 lanes clamped to 0..255 into the low four bytes.
inline void storeClampedPixel(uint8_t* out, __m128i lanes) {
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lanes, lanes), _mm_setzero_si128());
  const int32_t v = _mm_cvtsi128_si32(packed);
  std::memcpy(out, &v, 4);
}

// Two pixels' 16-bit lanes [b0 g0 r0 a0 b1 g1 r1 a1] as pairs [b0 b1 g0 g1 r0 r1 a0 a1]
// for madd with a (w0, w1) pair in every 32-bit lane.
inline __m128i pairLanes(__m128i twoPixels16) {
  return _mm_unpacklo_epi16(twoPixels16, _mm_srli_si128(twoPixels16, 8));
}

// Sum over dx of w[dx] * pixel[dx] for the four pixels at p (16-bit weights in
// `pairs01` and `pairs23`, one (w0, w1) / (w2, w3) pair in every lane).
inline __m128i fourTapRow(const uint8_t* p, __m128i pairs01, __m128i pairs23) {
  const __m128i px = loadPixels4(p);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
  return _mm_add_epi32(_mm_madd_epi16(pairLanes(lo), pairs01), _mm_madd_epi16(pairLanes(hi), pairs23));
}

inline __m128i pairOf(int16_t a, int16_t b) {
  return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16) |
                                             static_cast<uint16_t>(a)));
}

// One bicubic pixel: 16 taps, 16-bit weights from the row's table for its fraction.
inline void bicubicPixelVector(const FilterRowJob& job, int32_t c) {
  const int64_t stride = job.srcWidth;
  const size_t rowBytes = static_cast<size_t>(stride) * 4;
  const int fx = job.columnFraction[c];
  const int16_t* w = job.weights + fx * 16;
  const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8));
  const uint8_t* p = job.src + ((job.sourceRow - 1) * stride + job.columnSource[c] - 1) * 4;
  __m128i acc = fourTapRow(p, _mm_shuffle_epi32(w0, 0x00), _mm_shuffle_epi32(w0, 0x55));
  acc = _mm_add_epi32(acc, fourTapRow(p + rowBytes, _mm_shuffle_epi32(w0, 0xAA), _mm_shuffle_epi32(w0, 0xFF)));
  acc = _mm_add_epi32(acc, fourTapRow(p + 2 * rowBytes, _mm_shuffle_epi32(w1, 0x00), _mm_shuffle_epi32(w1, 0x55)));
  acc = _mm_add_epi32(acc, fourTapRow(p + 3 * rowBytes, _mm_shuffle_epi32(w1, 0xAA), _mm_shuffle_epi32(w1, 0xFF)));
  const int32_t sum = job.weightSums[fx] == 0 ? 1 : job.weightSums[fx];
  const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(acc), _mm_set1_ps(static_cast<float>(sum)));
  storeClampedPixel(job.dst + static_cast<size_t>(c) * 4, _mm_cvttps_epi32(q));
}

#if defined(__AVX2__)
// Two destination pixels at once, one in each 128-bit half (the unpack, shift and
// shuffle operations work on the halves separately).
inline __m256i loadHalves(const uint8_t* a, const uint8_t* b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(loadPixels4(a)), loadPixels4(b), 1);
}

inline __m256i fourTapRows(const uint8_t* a, const uint8_t* b, __m256i pairs01, __m256i pairs23) {
  const __m256i px = loadHalves(a, b);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_unpacklo_epi8(px, zero), hi = _mm256_unpackhi_epi8(px, zero);
  const __m256i lo2 = _mm256_unpacklo_epi16(lo, _mm256_srli_si256(lo, 8));
  const __m256i hi2 = _mm256_unpacklo_epi16(hi, _mm256_srli_si256(hi, 8));
  return _mm256_add_epi32(_mm256_madd_epi16(lo2, pairs01), _mm256_madd_epi16(hi2, pairs23));
}

inline void bicubicPixelPair(const FilterRowJob& job, int32_t c) {
  const int64_t stride = job.srcWidth;
  const size_t rowBytes = static_cast<size_t>(stride) * 4;
  const int fa = job.columnFraction[c], fb = job.columnFraction[c + 1];
  const int16_t* wa = job.weights + fa * 16;
  const int16_t* wb = job.weights + fb * 16;
  const __m256i w0 = loadHalves(reinterpret_cast<const uint8_t*>(wa), reinterpret_cast<const uint8_t*>(wb));
  const __m256i w1 = loadHalves(reinterpret_cast<const uint8_t*>(wa + 8), reinterpret_cast<const uint8_t*>(wb + 8));
  const uint8_t* a = job.src + ((job.sourceRow - 1) * stride + job.columnSource[c] - 1) * 4;
  const uint8_t* b = job.src + ((job.sourceRow - 1) * stride + job.columnSource[c + 1] - 1) * 4;
  __m256i acc = fourTapRows(a, b, _mm256_shuffle_epi32(w0, 0x00), _mm256_shuffle_epi32(w0, 0x55));
  acc = _mm256_add_epi32(acc, fourTapRows(a + rowBytes, b + rowBytes, _mm256_shuffle_epi32(w0, 0xAA),
                                          _mm256_shuffle_epi32(w0, 0xFF)));
  acc = _mm256_add_epi32(acc, fourTapRows(a + 2 * rowBytes, b + 2 * rowBytes, _mm256_shuffle_epi32(w1, 0x00),
                                          _mm256_shuffle_epi32(w1, 0x55)));
  acc = _mm256_add_epi32(acc, fourTapRows(a + 3 * rowBytes, b + 3 * rowBytes, _mm256_shuffle_epi32(w1, 0xAA),
                                          _mm256_shuffle_epi32(w1, 0xFF)));
  const float sa = static_cast<float>(job.weightSums[fa] == 0 ? 1 : job.weightSums[fa]);
  const float sb = static_cast<float>(job.weightSums[fb] == 0 ? 1 : job.weightSums[fb]);
  const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(acc), _mm256_setr_ps(sa, sa, sa, sa, sb, sb, sb, sb)));
  const __m256i words = _mm256_packs_epi32(q, q);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  const int32_t pa = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
  const int32_t pb = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
  std::memcpy(job.dst + static_cast<size_t>(c) * 4, &pa, 4);
  std::memcpy(job.dst + static_cast<size_t>(c + 1) * 4, &pb, 4);
}
#endif

void bicubicRow(const FilterRowJob& job) {
  int32_t c = job.firstColumn;
#if defined(__AVX2__)
  for (; c + 2 <= job.endColumn; c += 2) bicubicPixelPair(job, c);
#endif
  for (; c < job.endColumn; ++c) bicubicPixelVector(job, c);
}

// The horizontal sums of source row `row` for every covered column whose five taps
// lie inside the source, into the cache slot of that row.
const int32_t* lanczosRowSums(const FilterRowJob& job, int64_t row) {
  LanczosRowCache& cache = *job.cache;
  const size_t slot = static_cast<size_t>(row % 5);
  std::vector<int32_t>& sums = cache.sums[slot];
  if (cache.rows[slot] == row) return sums.data();
  sums.resize(static_cast<size_t>(job.coveredEnd) * 4);
  const int64_t count = static_cast<int64_t>(job.srcWidth) * job.srcHeight;
  const __m128i zero = _mm_setzero_si128();
  for (int32_t c = job.coveredFirst; c < job.coveredEnd; ++c) {
    const int64_t first = row * job.srcWidth + job.columnSource[c] - 2;
    if (first < 0 || first + 4 >= count) continue;  // never read: no destination row takes this column
    const int16_t* f = job.weights + job.columnFraction[c] * 5;
    const uint8_t* p = job.src + first * 4;
    const __m128i last = _mm_unpacklo_epi8(loadPixel(p + 16), zero);
    const __m128i h = _mm_add_epi32(fourTapRow(p, pairOf(f[0], f[1]), pairOf(f[2], f[3])),
                                    _mm_madd_epi16(_mm_unpacklo_epi16(last, zero), pairOf(f[4], 0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + static_cast<size_t>(c) * 4), h);
  }
  cache.rows[slot] = row;
  return sums.data();
}

// Lanczos-2 weights are rowFactor * columnFactor: the sum over the 25 taps is the
// row factors applied to the five rows' horizontal sums, exactly.
void lanczosRow(const FilterRowJob& job) {
  // With any column to compute, every tap row is row 0 or later.
  if (job.firstColumn >= job.endColumn) return;
  const int32_t* rows[5];
  for (int dy = 0; dy < 5; ++dy) rows[dy] = lanczosRowSums(job, job.sourceRow + dy - 2);
  int32_t c = job.firstColumn;
#if defined(__AVX2__)
  // Two pixels per step while both totals are positive: sums below 2^31, the
  // quotient from a single-precision estimate corrected by one step each way
  // (negative sums clamp to 0, sums of 256 totals or more to 255 anyway).
  // Totals and their reciprocals per column fraction, once per row.
  int32_t totals[256];
  float reciprocals[256];
  for (int f = 0; f < 256; ++f) {
    totals[f] = job.rowFactorSum * job.weightSums[f];
    reciprocals[f] = totals[f] > 0 ? 1.0f / static_cast<float>(totals[f]) : 0.0f;
  }
  for (; c + 2 <= job.endColumn; c += 2) {
    const int fa = job.columnFraction[c], fb = job.columnFraction[c + 1];
    const int32_t ta = totals[fa], tb = totals[fb];
    if (ta <= 0 || tb <= 0) break;
    const size_t at = static_cast<size_t>(c) * 4;
    __m256i sum = _mm256_setzero_si256();
    for (int dy = 0; dy < 5; ++dy) {
      const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[dy] + at));
      sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(h, _mm256_set1_epi32(job.rowFactors[dy])));
    }
    const __m256i d = _mm256_setr_epi32(ta, ta, ta, ta, tb, tb, tb, tb);
    const __m256i n = _mm256_min_epi32(_mm256_max_epi32(sum, _mm256_setzero_si256()), _mm256_slli_epi32(d, 8));
    const float ra = reciprocals[fa], rb = reciprocals[fb];
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_setr_ps(ra, ra, ra, ra, rb, rb, rb, rb)));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));                   // -1 where r < 0
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1))));  // +1 where r >= d
    const __m256i words = _mm256_packs_epi32(q, q);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const int32_t pa = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
    const int32_t pb = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
    std::memcpy(job.dst + at, &pa, 4);
    std::memcpy(job.dst + at + 4, &pb, 4);
  }
#endif
  for (; c < job.endColumn; ++c) {
    const size_t at = static_cast<size_t>(c) * 4;
    int32_t total = job.rowFactorSum * job.weightSums[job.columnFraction[c]];
    if (total == 0) total = 1;
#if defined(__AVX2__)
    __m128i sum = _mm_setzero_si128();
    for (int dy = 0; dy < 5; ++dy) {
      const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[dy] + at));
      sum = _mm_add_epi32(sum, _mm_mullo_epi32(h, _mm_set1_epi32(job.rowFactors[dy])));
    }
    const __m256d quotient = _mm256_div_pd(_mm256_cvtepi32_pd(sum), _mm256_set1_pd(total));
    storeClampedPixel(job.dst + at, _mm256_cvttpd_epi32(quotient));
#else
    __m128d lo = _mm_setzero_pd(), hi = _mm_setzero_pd();
    for (int dy = 0; dy < 5; ++dy) {
      const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[dy] + at));
      const __m128d r = _mm_set1_pd(job.rowFactors[dy]);
      lo = _mm_add_pd(lo, _mm_mul_pd(_mm_cvtepi32_pd(h), r));
      hi = _mm_add_pd(hi, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(h, 8)), r));
    }
    const __m128d d = _mm_set1_pd(total);
    storeClampedPixel(job.dst + at, _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_div_pd(lo, d)),
                                                       _mm_cvttpd_epi32(_mm_div_pd(hi, d))));
#endif
  }
}

inline __m128i widenPixel(const uint8_t* p) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(loadPixel(p), zero), zero);
}

void blurRow(uint8_t* dst, const uint8_t* src, int32_t count, int32_t radius) {
  if (count <= 0) return;
  if (count >= 65536) {
    draw_reference::blurRow(dst, src, count, radius);
    return;
  }
  __m128i sum = _mm_setzero_si128();
  const int64_t r = radius;
  for (int64_t i = 0; i <= r && i < count; ++i) sum = _mm_add_epi32(sum, widenPixel(src + i * 4));
  for (int64_t x = 0; x < count; ++x) {
    const int64_t first = x - r < 0 ? 0 : x - r;
    const int64_t last = x + r > count - 1 ? count - 1 : x + r;
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(static_cast<float>(last - first + 1)));
    storeClampedPixel(dst + x * 4, _mm_cvttps_epi32(q));
    if (x + r + 1 < count) sum = _mm_add_epi32(sum, widenPixel(src + (x + r + 1) * 4));
    if (x - r >= 0) sum = _mm_sub_epi32(sum, widenPixel(src + (x - r) * 4));
  }
}

// sums[j] += sign * bytes[j] for the `lanes` bytes of one row.
inline void accumulateRow(int32_t* sums, const uint8_t* bytes, size_t lanes, bool subtract) {
  const __m128i zero = _mm_setzero_si128();
  size_t j = 0;
  for (; j + 16 <= lanes; j += 16) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j));
    const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
    const __m128i parts[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                              _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
    for (int k = 0; k < 4; ++k) {
      __m128i* s = reinterpret_cast<__m128i*>(sums + j + 4 * k);
      const __m128i v = _mm_loadu_si128(s);
      _mm_storeu_si128(s, subtract ? _mm_sub_epi32(v, parts[k]) : _mm_add_epi32(v, parts[k]));
    }
  }
  for (; j < lanes; ++j) sums[j] += subtract ? -bytes[j] : bytes[j];
}

void blurColumns(uint8_t* dst, size_t dstStride, const uint8_t* src, size_t srcStride, int32_t rows, int32_t columns,
                 int32_t radius) {
  if (rows <= 0 || columns <= 0) return;
  if (rows >= 65536) {
    draw_reference::blurColumns(dst, dstStride, src, srcStride, rows, columns, radius);
    return;
  }
  const size_t lanes = static_cast<size_t>(columns) * 4;
  std::vector<int32_t> sums(lanes, 0);
  const int64_t r = radius;
  for (int64_t i = 0; i <= r && i < rows; ++i) accumulateRow(sums.data(), src + i * srcStride, lanes, false);
  for (int64_t y = 0; y < rows; ++y) {
    const int64_t first = y - r < 0 ? 0 : y - r;
    const int64_t last = y + r > rows - 1 ? rows - 1 : y + r;
    const __m128 divisor = _mm_set1_ps(static_cast<float>(last - first + 1));
    uint8_t* out = dst + y * dstStride;
    size_t j = 0;
    for (; j + 16 <= lanes; j += 16) {
      __m128i q[4];
      for (int k = 0; k < 4; ++k) {
        const __m128 v = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums.data() + j + 4 * k)));
        q[k] = _mm_cvttps_epi32(_mm_div_ps(v, divisor));
      }
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), bytes);
    }
    for (; j < lanes; ++j) out[j] = static_cast<uint8_t>(sums[j] / (last - first + 1));
    if (y + r + 1 < rows) accumulateRow(sums.data(), src + (y + r + 1) * srcStride, lanes, false);
    if (y - r >= 0) accumulateRow(sums.data(), src + (y - r) * srcStride, lanes, true);
  }
}

void brightnessRow(uint8_t* row, size_t pixels, int p) {
  const bool raise = p >= 128;
  const uint32_t step = static_cast<uint32_t>(raise ? p - 128 : 128 - p);
  const __m128i amount = _mm_set1_epi32(static_cast<int32_t>(step * 0x010101u));
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i * 4);
    const __m128i v = _mm_loadu_si128(at);
    _mm_storeu_si128(at, raise ? _mm_adds_epu8(v, amount) : _mm_subs_epu8(v, amount));
  }
  draw_reference::brightnessRow(row + i * 4, pixels - i, p);
}

void negativeRow(uint8_t* row, size_t pixels) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i * 4);
    _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), colour));
  }
  draw_reference::negativeRow(row + i * 4, pixels - i);
}

void rotateRow(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height, int64_t sx0, int64_t sy0,
               int64_t dsx, int64_t dsy, int32_t count) {
  const int32_t sx = static_cast<int32_t>(sx0), sy = static_cast<int32_t>(sy0);
  const int32_t dx = static_cast<int32_t>(dsx), dy = static_cast<int32_t>(dsy);
  int32_t i = 0;
#if defined(__AVX2__)
  if (static_cast<int64_t>(width) * height < (int64_t{1} << 31)) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32(_mm256_set1_epi32(sx), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dx)));
    __m256i y = _mm256_add_epi32(_mm256_set1_epi32(sy), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dy)));
    const __m256i stepX = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dx) * 8u));
    const __m256i stepY = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dy) * 8u));
    const __m256i w = _mm256_set1_epi32(width), h = _mm256_set1_epi32(height);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    for (; i + 8 <= count; i += 8) {
      const __m256i px = _mm256_srai_epi32(x, 16), py = _mm256_srai_epi32(y, 16);
      const __m256i inside = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpgt_epi32(px, minusOne), _mm256_cmpgt_epi32(w, px)),
          _mm256_and_si256(_mm256_cmpgt_epi32(py, minusOne), _mm256_cmpgt_epi32(h, py)));
      const __m256i index = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(py, w), px), inside);
      const __m256i pixels = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(src),
                                                         index, inside, 4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), pixels);
      x = _mm256_add_epi32(x, stepX);
      y = _mm256_add_epi32(y, stepY);
    }
  }
#else
  {
    // The four lane offsets set directly: SSE2 has no 32-bit multiply.
    __m128i x = _mm_add_epi32(_mm_set1_epi32(sx), _mm_setr_epi32(0, dx, 2 * dx, 3 * dx));
    __m128i y = _mm_add_epi32(_mm_set1_epi32(sy), _mm_setr_epi32(0, dy, 2 * dy, 3 * dy));
    const __m128i stepX = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dx) * 4u));
    const __m128i stepY = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dy) * 4u));
    const __m128i w = _mm_set1_epi32(width), h = _mm_set1_epi32(height), minusOne = _mm_set1_epi32(-1);
    alignas(16) int32_t xs[4], ys[4], ok[4];
    for (; i + 4 <= count; i += 4) {
      const __m128i px = _mm_srai_epi32(x, 16), py = _mm_srai_epi32(y, 16);
      const __m128i inside =
          _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(px, minusOne), _mm_cmpgt_epi32(w, px)),
                        _mm_and_si128(_mm_cmpgt_epi32(py, minusOne), _mm_cmpgt_epi32(h, py)));
      _mm_store_si128(reinterpret_cast<__m128i*>(xs), px);
      _mm_store_si128(reinterpret_cast<__m128i*>(ys), py);
      _mm_store_si128(reinterpret_cast<__m128i*>(ok), inside);
      for (int k = 0; k < 4; ++k) dst[i + k] = ok[k] ? src[static_cast<size_t>(ys[k]) * width + xs[k]] : 0u;
      x = _mm_add_epi32(x, stepX);
      y = _mm_add_epi32(y, stepY);
    }
  }
#endif
  draw_reference::rotateRow(dst + i, src, width, height, sx0 + dsx * i, sy0 + dsy * i, dsx, dsy, count - i);
}

// Glyph rows over what is there. r d < 2^16 is one 16-bit multiply; (colour byte -
// c) r, signed and at most 65280 in magnitude, is exact from madd; the quotient by
// s + 1 <= 256 is at most 255 in magnitude, so the correctly rounded single-precision
// division truncates to the exact integer quotient.
template <int Shift>
inline __m128i glyphOverChannel4(__m128i pixels, __m128i target, __m128i r, __m128 divisor) {
  const __m128i c = _mm_and_si128(_mm_srli_epi32(pixels, Shift), _mm_set1_epi32(0xFF));
  const __m128i n = _mm_madd_epi16(_mm_sub_epi32(target, c), r);
  const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), divisor));
  return _mm_slli_epi32(_mm_add_epi32(c, q), Shift);
}

inline __m128i glyphOver4(__m128i pixels, __m128i coverage, const __m128i target[3]) {
  const __m128i one = _mm_set1_epi32(1);
  const __m128i d = _mm_srli_epi32(pixels, 24);
  const __m128i r = _mm_add_epi32(coverage, one);
  const __m128i s = _mm_sub_epi32(_mm_add_epi32(r, d), _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi16(r, d), 8), one));
  const __m128 divisor = _mm_cvtepi32_ps(_mm_add_epi32(s, one));
  __m128i out = _mm_slli_epi32(s, 24);
  out = _mm_or_si128(out, glyphOverChannel4<0>(pixels, target[0], r, divisor));
  out = _mm_or_si128(out, glyphOverChannel4<8>(pixels, target[1], r, divisor));
  return _mm_or_si128(out, glyphOverChannel4<16>(pixels, target[2], r, divisor));
}

#if defined(__AVX2__)
template <int Shift>
inline __m256i glyphOverChannel8(__m256i pixels, __m256i target, __m256i r, __m256 divisor) {
  const __m256i c = _mm256_and_si256(_mm256_srli_epi32(pixels, Shift), _mm256_set1_epi32(0xFF));
  const __m256i n = _mm256_madd_epi16(_mm256_sub_epi32(target, c), r);
  const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), divisor));
  return _mm256_slli_epi32(_mm256_add_epi32(c, q), Shift);
}

inline __m256i glyphOver8(__m256i pixels, __m256i coverage, const __m256i target[3]) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i d = _mm256_srli_epi32(pixels, 24);
  const __m256i r = _mm256_add_epi32(coverage, one);
  const __m256i s = _mm256_sub_epi32(_mm256_add_epi32(r, d),
                                     _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(r, d), 8), one));
  const __m256 divisor = _mm256_cvtepi32_ps(_mm256_add_epi32(s, one));
  __m256i out = _mm256_slli_epi32(s, 24);
  out = _mm256_or_si256(out, glyphOverChannel8<0>(pixels, target[0], r, divisor));
  out = _mm256_or_si256(out, glyphOverChannel8<8>(pixels, target[1], r, divisor));
  return _mm256_or_si256(out, glyphOverChannel8<16>(pixels, target[2], r, divisor));
}
#endif

inline void glyphOverRow(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t colour) {
  int32_t j = 0;
#if defined(__AVX2__)
  const __m256i target8[3] = {_mm256_set1_epi32(static_cast<int32_t>(colour & 0xFF)),
                              _mm256_set1_epi32(static_cast<int32_t>((colour >> 8) & 0xFF)),
                              _mm256_set1_epi32(static_cast<int32_t>((colour >> 16) & 0xFF))};
  const __m256i colour8 = _mm256_set1_epi32(static_cast<int32_t>(colour));
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; j + 8 <= count; j += 8) {
    auto* at = reinterpret_cast<__m256i*>(row + j);
    const __m256i pixels = _mm256_loadu_si256(at);
    const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + j)));
    // Over clear pixels the formula gives the colour with the coverage as alpha; no
    // coverage over opaque pixels changes nothing. Both are common in a glyph cell.
    const __m256i alpha = _mm256_and_si256(pixels, alphaMask);
    if (_mm256_testz_si256(alpha, alpha)) {
      _mm256_storeu_si256(at, _mm256_or_si256(colour8, _mm256_slli_epi32(a, 24)));
    } else if (!_mm256_testz_si256(a, a) || !_mm256_testc_si256(alpha, alphaMask)) {
      _mm256_storeu_si256(at, glyphOver8(pixels, a, target8));
    }
  }
#endif
  const __m128i target[3] = {_mm_set1_epi32(static_cast<int32_t>(colour & 0xFF)),
                             _mm_set1_epi32(static_cast<int32_t>((colour >> 8) & 0xFF)),
                             _mm_set1_epi32(static_cast<int32_t>((colour >> 16) & 0xFF))};
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour4 = _mm_set1_epi32(static_cast<int32_t>(colour));
  const __m128i alphaMask4 = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; j + 4 <= count; j += 4) {
    auto* at = reinterpret_cast<__m128i*>(row + j);
    int32_t four;
    std::memcpy(&four, coverage + j, 4);
    const __m128i a = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    const __m128i pixels = _mm_loadu_si128(at);
    const __m128i alpha = _mm_and_si128(pixels, alphaMask4);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
      _mm_storeu_si128(at, _mm_or_si128(colour4, _mm_slli_epi32(a, 24)));
    } else if (four != 0 || _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask4)) != 0xFFFF) {
      _mm_storeu_si128(at, glyphOver4(pixels, a, target));
    }
  }
  draw_reference::glyphOverRow(row + j, coverage + j, count - j, colour);
}

inline void bindVectorDrawKernels(DrawKernels& k) {
  k.bicubicRow = bicubicRow;
  k.lanczosRow = lanczosRow;
  k.blurRow = blurRow;
  k.blurColumns = blurColumns;
  k.brightnessRow = brightnessRow;
  k.negativeRow = negativeRow;
  k.rotateRow = rotateRow;
  k.glyphOverRow = glyphOverRow;
}

}  // namespace vector_draw
