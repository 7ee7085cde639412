// Transfers of a source layer onto a destination layer placed at (x, y): alpha
// paste, cross-fade and the two masks. Every row of the source is copied out first,
// so a layer may be its own destination.

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/draw_operations.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

// Rows are packed without padding, width * 4 bytes each; x and y must lie inside the layer.
uint8_t* pixelAddress(const Layer& layer, int32_t x, int32_t y) {
  return layer.pixels + (static_cast<size_t>(y) * layer.width + static_cast<size_t>(x)) * 4;
}

// Calls perRow(destination row, copy of the source row, pixels, first source x, source y).
template <class PerRow>
void eachTransferRow(Layer& destination, const Layer& source, int64_t x, int64_t y, const PerRow& perRow) {
  const TransferArea area = transferArea(source, destination, x, y);
  if (area.width <= 0 || area.height <= 0) return;
  // One buffer serves all rows and is overwritten for each, so perRow must be done with it when it
  // returns.
  std::vector<uint8_t> copy(static_cast<size_t>(area.width) * 4);
  for (int32_t k = 0; k < area.height; ++k) {
    std::memcpy(copy.data(), pixelAddress(source, area.sourceX, area.sourceY + k), copy.size());
    perRow(pixelAddress(destination, area.destinationX, area.destinationY + k), copy.data(), area.width,
           area.sourceX, area.sourceY + k);
  }
}

}  // namespace

// Intersects the placed source with the destination and converts the corner back to source
// coordinates. A source 100 wide at x = -30 over a destination 50 wide gives sourceX 30,
// destinationX 0 and width 50. Missing pixels or no overlap give an area of size 0.
TransferArea transferArea(const Layer& source, const Layer& destination, int64_t x, int64_t y) {
  TransferArea area;
  if (!source.pixels || !destination.pixels) return area;
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(x + source.width, destination.width);
  const int64_t bottom = std::min<int64_t>(y + source.height, destination.height);
  if (right <= left || bottom <= top) return area;
  // The corners now lie within both layers, so the narrowing casts lose nothing.
  area.destinationX = static_cast<int32_t>(left);
  area.destinationY = static_cast<int32_t>(top);
  area.sourceX = static_cast<int32_t>(left - x);
  area.sourceY = static_cast<int32_t>(top - y);
  area.width = static_cast<int32_t>(right - left);
  area.height = static_cast<int32_t>(bottom - top);
  return area;
}

void pasteOver(const DrawContext& context, Layer& destination, const Layer& source, int64_t x, int64_t y,
               bool scaleDestinationAlpha) {
  // Opacity runs from 0 to 256, and 256 selects the kernels that take no source opacity. Values
  // outside the range are clamped before they reach a kernel.
  const int o = std::clamp<int>(source.opacity, 0, 256);
  const int od = std::clamp<int>(destination.opacity, 0, 256);
  const PrimitiveTable& p = *context.primitives;
  eachTransferRow(destination, source, x, y, [&](uint8_t* d, const uint8_t* s, int32_t n, int32_t, int32_t) {
    const size_t bytes = static_cast<size_t>(n) * 4;
    if (scaleDestinationAlpha) {
      if (o == 256) p.overScaledFull(d, s, od, bytes);
      else p.overScaledPartial(d, s, od, o, bytes);
    } else {
      if (o == 256) p.overFull(d, s, bytes);
      else p.overPartial(d, s, o, bytes);
    }
  });
}

// The overlap is found between source and into alone; first may be smaller or have no pixels and
// still leaves the area unchanged.
void crossFade(const DrawContext& context, Layer& into, const Layer& source, const Layer& first, int64_t x,
               int64_t y, int32_t weight) {
  std::vector<uint8_t> other;
  eachTransferRow(into, source, x, y, [&](uint8_t* d, const uint8_t* s, int32_t n, int32_t sx, int32_t sy) {
    // Cleared for every row, otherwise pixels of the previous row would remain where first does
    // not reach. The vector is declared outside the callback so its storage can be reused.
    other.assign(static_cast<size_t>(n) * 4, 0);
    // The first destination read at the source's own coordinates; nothing outside it.
    if (first.pixels && sy < first.height && sx < first.width) {
      // sx and sy come from transferArea and are never negative, so only the far edges need a
      // check. With n = 50, sx = 40 and first 80 wide, 40 pixels are copied and 10 stay
      // transparent.
      const int32_t inside = std::min(n, first.width - sx);
      std::memcpy(other.data(), pixelAddress(first, sx, sy), static_cast<size_t>(inside) * 4);
    }
    context.primitives->lerpRows(d, s, other.data(), weight, static_cast<size_t>(n) * 4);
  });
}

// Compares all four bytes, so pixels that differ only in alpha count as different. With keepEqual
// the matching pixels stay and the rest are cleared; without it the differing pixels take the
// source's value and the matching ones are cleared.
void differenceMask(Layer& destination, const Layer& source, int64_t x, int64_t y, bool keepEqual) {
  eachTransferRow(destination, source, x, y, [&](uint8_t* d, const uint8_t* s, int32_t n, int32_t, int32_t) {
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* dp = d + static_cast<size_t>(i) * 4;
      const uint8_t* sp = s + static_cast<size_t>(i) * 4;
      const bool equal = std::memcmp(dp, sp, 4) == 0;
      if (equal == keepEqual) std::memcpy(dp, sp, 4);
      else std::memset(dp, 0, 4);
    }
  });
}

}  // namespace tamsel
