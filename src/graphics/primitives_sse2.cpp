// The 128-bit vector forms of the primitives (compiled with -msse2).

#include <emmintrin.h>

#include "graphics/primitives_vector.h"

namespace tamsel {
namespace {

// Supplies the 128-bit operations that the row templates of primitives_vector.h take as V, and
// binds the resulting routines. A block is 16 bytes, or four pixels, and shorter remainders go to
// the scalar routines. The operations mirror those of the 256-bit set by name and meaning, because
// the same templates are instantiated over both; a new operation used there has to be added to
// each set.
struct Sse2 {
  using T = __m128i;
  static constexpr size_t kBytes = 16;

  static T load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void store(uint8_t* p, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Writes 8 bytes, the two pixels one block of halveRows yields. A full store on the last block
  // could run past the end of dst.
  static void storeLowHalf(uint8_t* p, T v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
  static T set8(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static T set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static T set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static T lo8(T v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static T hi8(T v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // Reads the lanes as signed and limits them to 0..255, which linearLightBytes relies on: -256
  // becomes 0 and 509 becomes 255.
  static T pack16(T lo, T hi) { return _mm_packus_epi16(lo, hi); }
  static T add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  // Keeps the low 16 bits, so negative differences work modulo 65536: d = 200, s = 100, w = 128
  // gives 51200 - 12800 = 38400, and the shift by 8 yields 150.
  static T mullo16(T a, T b) { return _mm_mullo_epi16(a, b); }
  // Must be the unsigned multiply, since div255 passes 0x8081: for 65025 the high half is 32640,
  // and the shift by 7 gives 255.
  static T mulhi16(T a, T b) { return _mm_mulhi_epu16(a, b); }
  template <int n>
  static T slli16(T v) { return _mm_slli_epi16(v, n); }
  template <int n>
  static T srli16(T v) { return _mm_srli_epi16(v, n); }
  template <int n>
  static T slli32(T v) { return _mm_slli_epi32(v, n); }
  template <int n>
  static T srli32(T v) { return _mm_srli_epi32(v, n); }
  static T sub8(T a, T b) { return _mm_sub_epi8(a, b); }
  static T cmpeq8(T a, T b) { return _mm_cmpeq_epi8(a, b); }
  static uint32_t movemask8(T v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
  static constexpr uint32_t kAlphaBits = 0x8888u;  // the alpha bytes' bits of movemask8
  static T addsU8(T a, T b) { return _mm_adds_epu8(a, b); }
  static T subsU8(T a, T b) { return _mm_subs_epu8(a, b); }
  static T maxU8(T a, T b) { return _mm_max_epu8(a, b); }
  static T minU8(T a, T b) { return _mm_min_epu8(a, b); }
  static T and_(T a, T b) { return _mm_and_si128(a, b); }
  static T or_(T a, T b) { return _mm_or_si128(a, b); }
  static T xor_(T a, T b) { return _mm_xor_si128(a, b); }
  // Inverts a, not b, so masks go first, as in keepAlpha.
  static T andnot(T a, T b) { return _mm_andnot_si128(a, b); }
  // 32-bit weights of four pixels: those of pixels 0, 1 (2, 3) spread over the
  // 16-bit lanes of the unpacked low (high) half.
  static T spreadLo32(T w) {
    const T pairs = _mm_unpacklo_epi32(w, w);
    // The alpha lane receives the weight too; blendMaskedFull restores the destination alpha
    // afterwards with keepAlpha.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0xA0), 0xA0);
  }
  static T spreadHi32(T w) {
    const T pairs = _mm_unpackhi_epi32(w, w);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, 0xA0), 0xA0);
  }
  // (pixel pairs of lo summed, pixel pairs of hi summed) in the two 64-bit halves.
  static T pairSums64(T lo, T hi) {
    // The inputs already add two rows, at most 510 per lane, so the sums reach at most 1020 and
    // cannot overflow.
    return _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)), _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
  }
};

}  // namespace

// The SSSE3 level starts from this binding as well and then replaces three of its slots.
void bindSse2Primitives(PrimitiveTable& table) { vector_forms::bindVectorForms<Sse2>(table); }

}  // namespace tamsel
