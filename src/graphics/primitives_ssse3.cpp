// The weighted byte blends with the multiply-add of unsigned by signed bytes
// (compiled with -mssse3; bound over the 128-bit forms when the processor has it).
//
// d + floor((s - d) * w / 256) is (d * (256 - w) + s * w) >> 8. With d and s
// interleaved, one multiply-add gives that sum for a pair of bytes:
//   even w: the halved weights 128 - w / 2 and w / 2 fit signed bytes and the halved
//     sum (at most 255 * 128) a signed lane; the result is that sum >> 7;
//   odd w: the weights 256 - w and w fit unsigned bytes when the pixels are taken as
//     signed bytes p - 128; the sum is then the true one less 32768, which fits a
//     signed lane, and its arithmetic shift by 8 is the result less 128.
// Weights 0 and 256 leave d or give s; the other weights never saturate a lane.

#include <tmmintrin.h>

#include "graphics/pixel_primitives.h"

namespace tamsel {
namespace {

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The interleaved (a, b) byte pairs of one block blended with a weight 1..255.
struct PairBlend {
  bool even;
  __m128i weights;

  explicit PairBlend(int w) : even((w & 1) == 0) {
    const int first = even ? 128 - w / 2 : 256 - w;
    const int second = even ? w / 2 : w;
    weights = _mm_set1_epi16(static_cast<short>(second << 8 | first));
  }

  // Pixels unsigned, halved weights signed.
  __m128i evenWeight(__m128i a, __m128i b) const {
    const __m128i lo = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights), 7);
    const __m128i hi = _mm_srli_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights), 7);
    return _mm_packus_epi16(lo, hi);
  }

  // Weights unsigned, pixels signed.
  __m128i oddWeight(__m128i a, __m128i b) const {
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    a = _mm_xor_si128(a, bias);
    b = _mm_xor_si128(b, bias);
    const __m128i lo = _mm_srai_epi16(_mm_maddubs_epi16(weights, _mm_unpacklo_epi8(a, b)), 8);
    const __m128i hi = _mm_srai_epi16(_mm_maddubs_epi16(weights, _mm_unpackhi_epi8(a, b)), 8);
    return _mm_xor_si128(_mm_packs_epi16(lo, hi), bias);
  }
};

// dst := a + floor((source - a) * w / 256) over the whole blocks of a row, w in
// 1..255; returns the bytes done.
template <class Source>
size_t blendBlocks(uint8_t* dst, const uint8_t* a, int w, size_t count, Source source) {
  const PairBlend blend(w);
  size_t i = 0;
  if (blend.even) {
    for (; i + 16 <= count; i += 16) store(dst + i, blend.evenWeight(load(a + i), source(i)));
  } else {
    for (; i + 16 <= count; i += 16) store(dst + i, blend.oddWeight(load(a + i), source(i)));
  }
  return i;
}

bool blendable(int w) { return w > 0 && w < 256; }

void lerpBytes(uint8_t* dst, const uint8_t* src, int a, size_t count) {
  if (!blendable(a)) {
    reference::lerpBytes(dst, src, a, count);
    return;
  }
  const size_t done = blendBlocks(dst, dst, a, count, [&](size_t i) { return load(src + i); });
  reference::lerpBytes(dst + done, src + done, a, count - done);
}

void lerpRows(uint8_t* dst, const uint8_t* a, const uint8_t* b, int w, size_t count) {
  if (!blendable(w)) {
    reference::lerpRows(dst, a, b, w, count);
    return;
  }
  const size_t done = blendBlocks(dst, a, w, count, [&](size_t i) { return load(b + i); });
  reference::lerpRows(dst + done, a + done, b + done, w, count - done);
}

void addBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  if (!blendable(o)) {
    reference::addBytesScaled(dst, src, o, count);
    return;
  }
  const size_t done =
      blendBlocks(dst, dst, o, count, [&](size_t i) { return _mm_adds_epu8(load(dst + i), load(src + i)); });
  reference::addBytesScaled(dst + done, src + done, o, count - done);
}

}  // namespace

void bindSsse3Primitives(PrimitiveTable& table) {
  table.lerpBytes = lerpBytes;
  table.lerpRows = lerpRows;
  table.addBytesScaled = addBytesScaled;
}

}  // namespace tamsel
