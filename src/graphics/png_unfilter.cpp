// The reference forms of the PNG row unfilters, straight from their definitions,
// and the binding of the table.

#include "graphics/png_unfilter.h"

#include <cstdlib>

#ifndef TAMSEL_X86_VECTOR
#define TAMSEL_X86_VECTOR 0
#endif

namespace tamsel {
namespace reference {

void unfilterSub(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
}

void unfilterUp(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + prior[i]);
}

void unfilterAverage(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned left = i >= bpp ? out[i - bpp] : 0;
    out[i] = static_cast<uint8_t>(in[i] + ((left + prior[i]) >> 1));
  }
}

// p = left + above - upperLeft; the nearest of the three to p, ties to left, then above.
void unfilterPaeth(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp) {
  for (size_t i = 0; i < length; ++i) {
    const int left = i >= bpp ? out[i - bpp] : 0;
    const int above = prior[i];
    const int upperLeft = i >= bpp ? prior[i - bpp] : 0;
    const int p = left + above - upperLeft;
    const int toLeft = std::abs(p - left), toAbove = std::abs(p - above), toUpperLeft = std::abs(p - upperLeft);
    const int predicted = toLeft <= toAbove && toLeft <= toUpperLeft ? left : toAbove <= toUpperLeft ? above : upperLeft;
    out[i] = static_cast<uint8_t>(in[i] + predicted);
  }
}

}  // namespace reference

void bindPngUnfilterTable(PngUnfilterTable& table, PrimitiveLevel level) {
  table = PngUnfilterTable{reference::unfilterSub, reference::unfilterUp, reference::unfilterAverage,
                           reference::unfilterPaeth};
#if TAMSEL_X86_VECTOR
  // Each pixel depends on the one before it: wider registers would not help, so the
  // AVX2 level takes the SSE2 forms too.
  if (level != PrimitiveLevel::Reference) bindSse2PngUnfilters(table);
#endif
}

}  // namespace tamsel
