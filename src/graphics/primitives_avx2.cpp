// The 256-bit vector forms of the primitives (compiled with -mavx2). The unpack,
// pack and shuffle instructions work within each 128-bit half, and every form
// unpacks and packs in pairs, so the halves never mix.

#include <immintrin.h>

#include "graphics/primitives_vector.h"

namespace tamsel {
namespace {

// Supplies the 256-bit operations that the row templates of primitives_vector.h take as V, and
// binds the resulting routines. A kernel loads 32 bytes, computes in 16-bit lanes or directly on
// bytes, and stores a block of the same size, except when halving rows. The struct holds no state,
// so its operations can be called in any order.
struct Avx2 {
  using T = __m256i;
  static constexpr size_t kBytes = 32;

  static T load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(uint8_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  // The first 64 bits of each 128-bit half, in order.
  static void storeLowHalf(uint8_t* p, T v) {
    // Selector 0x08 puts the 64-bit quarters 0 and 2 side by side at the bottom. halveRows packs
    // its sums with themselves, so quarters 1 and 3 are duplicates and 16 bytes are enough.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(_mm256_permute4x64_epi64(v, 0x08)));
  }
  static T set8(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  // The cast keeps the low 16 bits, so patterns such as 0xFF00 and 0x8081 reach the lanes although
  // they exceed a signed short.
  static T set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static T set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static T lo8(T v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static T hi8(T v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  static T pack16(T lo, T hi) { return _mm256_packus_epi16(lo, hi); }
  static T add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T mullo16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T mulhi16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
  template <int n>
  static T slli16(T v) { return _mm256_slli_epi16(v, n); }
  template <int n>
  static T srli16(T v) { return _mm256_srli_epi16(v, n); }
  template <int n>
  static T slli32(T v) { return _mm256_slli_epi32(v, n); }
  template <int n>
  static T srli32(T v) { return _mm256_srli_epi32(v, n); }
  static T sub8(T a, T b) { return _mm256_sub_epi8(a, b); }
  static T cmpeq8(T a, T b) { return _mm256_cmpeq_epi8(a, b); }
  // Bit k comes from byte k. Bit 31 belongs to the last alpha byte, and the cast keeps it an
  // ordinary bit instead of a sign.
  static uint32_t movemask8(T v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
  static constexpr uint32_t kAlphaBits = 0x88888888u;  // the alpha bytes' bits of movemask8
  static T addsU8(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T subsU8(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T maxU8(T a, T b) { return _mm256_max_epu8(a, b); }
  static T minU8(T a, T b) { return _mm256_min_epu8(a, b); }
  static T and_(T a, T b) { return _mm256_and_si256(a, b); }
  static T or_(T a, T b) { return _mm256_or_si256(a, b); }
  static T xor_(T a, T b) { return _mm256_xor_si256(a, b); }
  static T andnot(T a, T b) { return _mm256_andnot_si256(a, b); }
  static T spreadLo32(T w) {
    const T pairs = _mm256_unpacklo_epi32(w, w);
    // Each half of pairs holds w0, w0, w1, w1, and 0xA0 picks 16-bit lanes 0, 0, 2, 2 of each
    // quarter: weights 5 and 9 become 5, 5, 5, 5, 9, 9, 9, 9.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pairs, 0xA0), 0xA0);
  }
  static T spreadHi32(T w) {
    const T pairs = _mm256_unpackhi_epi32(w, w);
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(pairs, 0xA0), 0xA0);
  }
  static T pairSums64(T lo, T hi) {
    // The byte shift stays inside each 128-bit half and lays the second pixel over the first,
    // which gives output pixels 0 and 1 below, 2 and 3 above.
    return _mm256_unpacklo_epi64(_mm256_add_epi16(lo, _mm256_srli_si256(lo, 8)),
                                 _mm256_add_epi16(hi, _mm256_srli_si256(hi, 8)));
  }
};

}  // namespace

// Changes only the slots named in bindVectorForms, so the table must already hold the reference
// routines for the fills, the copy and the over slots.
void bindAvx2Primitives(PrimitiveTable& table) { vector_forms::bindVectorForms<Avx2>(table); }

}  // namespace tamsel
