#pragma once
// Undoing the row filters of PNG image data, out of place: each output byte is the
// filtered byte plus a prediction from the output byte one pixel to the left (0 at
// the row's start), the byte above in the prior row and the byte above that left
// neighbour. `bpp` is the bytes per pixel (1 to 4 for 8-bit samples); `prior` is the
// previous output row, zeros above the first. The vector forms fill the slots they
// speed up, for 3 and 4 bytes per pixel, and give exactly the reference bytes.

#include <cstddef>
#include <cstdint>

#include "graphics/pixel_primitives.h"

namespace tamsel {

using PngUnfilterRow = void (*)(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp);

// One slot per filter type 1 to 4; type 0 is a copy.
struct PngUnfilterTable {
  PngUnfilterRow sub = nullptr;      // left
  PngUnfilterRow up = nullptr;       // above
  PngUnfilterRow average = nullptr;  // floor((left + above) / 2)
  PngUnfilterRow paeth = nullptr;    // whichever of left, above, upper left is nearest left + above - upper left
};

namespace reference {
void unfilterSub(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp);
void unfilterUp(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp);
void unfilterAverage(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp);
void unfilterPaeth(const uint8_t* in, uint8_t* out, const uint8_t* prior, size_t length, size_t bpp);
}  // namespace reference

void bindPngUnfilterTable(PngUnfilterTable& table, PrimitiveLevel level);
void bindSse2PngUnfilters(PngUnfilterTable& table);

}  // namespace tamsel
