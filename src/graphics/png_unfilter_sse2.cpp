// SSE2 forms of the Sub, Average and Paeth unfilters for 3 and 4 bytes per pixel:
// a whole pixel per step, in 16-bit lanes where the prediction needs them. Other
// pixel sizes go to the reference forms.

#include <emmintrin.h>

#include <cstring>

#include "graphics/png_unfilter.h"

namespace tamsel {
namespace {

// One pixel of 3 or 4 bytes into the low lanes, and back; never past the pixel.
template <size_t kBpp>
__m128i loadPixel(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, kBpp);
  return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <size_t kBpp>
void storePixel(uint8_t* p, __m128i v) {
  const uint32_t bits = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
  std::memcpy(p, &bits, kBpp);
}

template <size_t kBpp>
void subPixels(const uint8_t* in, uint8_t* out, size_t length) {
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < length; i += kBpp) {
    left = _mm_add_epi8(loadPixel<kBpp>(in + i), left);
    storePixel<kBpp>(out + i, left);
  }
}

// floor((a + b) / 2) is the rounding-up average less the low bit of a ^ b.
template <size_t kBpp>
void averagePixels(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i left = _mm_setzero_si128();
  for (size_t i = 0; i < length; i += kBpp) {
    const __m128i above = loadPixel<kBpp>(prior + i);
    __m128i mean = _mm_avg_epu8(left, above);
    mean = _mm_sub_epi8(mean, _mm_and_si128(_mm_xor_si128(left, above), one));
    left = _mm_add_epi8(loadPixel<kBpp>(in + i), mean);
    storePixel<kBpp>(out + i, left);
  }
}

__m128i absolute16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

__m128i select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// With p = left + above - upperLeft: |p - left| = |above - upperLeft|,
// |p - above| = |left - upperLeft|, |p - upperLeft| = the sum of the two differences.
template <size_t kBpp>
void paethPixels(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = zero, upperLeft = zero;
  for (size_t i = 0; i < length; i += kBpp) {
    const __m128i above = _mm_unpacklo_epi8(loadPixel<kBpp>(prior + i), zero);
    const __m128i aboveLessCorner = _mm_sub_epi16(above, upperLeft);
    const __m128i leftLessCorner = _mm_sub_epi16(left, upperLeft);
    const __m128i toLeft = absolute16(aboveLessCorner);
    const __m128i toAbove = absolute16(leftLessCorner);
    const __m128i toCorner = absolute16(_mm_add_epi16(aboveLessCorner, leftLessCorner));
    const __m128i nearest = _mm_min_epi16(toCorner, _mm_min_epi16(toLeft, toAbove));
    const __m128i predicted = select(_mm_cmpeq_epi16(nearest, toLeft), left,
                                     select(_mm_cmpeq_epi16(nearest, toAbove), above, upperLeft));
    const __m128i pixel = _mm_add_epi8(loadPixel<kBpp>(in + i), _mm_packus_epi16(predicted, zero));
    storePixel<kBpp>(out + i, pixel);
    left = _mm_unpacklo_epi8(pixel, zero);
    upperLeft = above;
  }
}

void unfilterSubSse2(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  if (bpp == 4) subPixels<4>(in, out, length);
  else if (bpp == 3) subPixels<3>(in, out, length);
  else reference::unfilterSub(in, out, prior, length, bpp);
}

void unfilterAverageSse2(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  if (bpp == 4) averagePixels<4>(in, out, prior, length);
  else if (bpp == 3) averagePixels<3>(in, out, prior, length);
  else reference::unfilterAverage(in, out, prior, length, bpp);
}

void unfilterPaethSse2(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  if (bpp == 4) paethPixels<4>(in, out, prior, length);
  else if (bpp == 3) paethPixels<3>(in, out, prior, length);
  else reference::unfilterPaeth(in, out, prior, length, bpp);
}

}  // namespace

void bindSse2PngUnfilters(PngUnfilterTable& table) {
  table.sub = unfilterSubSse2;
  table.average = unfilterAverageSse2;
  table.paeth = unfilterPaethSse2;
}

}  // namespace tamsel
