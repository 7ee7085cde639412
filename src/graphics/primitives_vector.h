#pragma once
// The vector forms of the primitive slots, written once over a small set of
// vector operations `V` (one 128-bit and one 256-bit set, each in its own source
// file compiled with its own instruction-set flags).
//
// Every form but blendAlphaFull's gives exactly the reference result (that one gives
// the grouped form the slot allows, see pixel_primitives.h): a weighted sum
// d + floor((s - d) * w / 256) is d * (256 - w) + s * w, shifted right by 8; that sum
// lies in 0..65535, so computing it as d * 256 + (s - d) * w in wrapping 16-bit
// lanes yields it exactly (with one multiply), and the logical shift is the floor
// of the formula. Rows are
// processed in blocks of V::kBytes with unaligned loads; the rest of a row goes
// to the reference routine.
//
// Include only from the per-instruction-set source files, after defining `V` in an
// unnamed namespace: the instantiations then stay local to that file, so no
// function compiled for a wider instruction set can be picked by the linker for
// another file. For the same reason nothing here calls an inline library function.

#include <cstddef>
#include <cstdint>

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"

namespace tamsel::vector_forms {

// (d * 256 + (s - d) * w) mod 65536, the exact d * (256 - w) + s * w, on 16-bit
// lanes, w in 0..256.
template <class V>
inline typename V::T weightedSum16(typename V::T d, typename V::T s, typename V::T w) {
  return V::add16(V::template slli16<8>(d), V::mullo16(V::sub16(s, d), w));
}

// d + floor((s - d) * w / 256) on 16-bit lanes.
template <class V>
inline typename V::T lerp16(typename V::T d, typename V::T s, typename V::T w) {
  return V::template srli16<8>(weightedSum16<V>(d, s, w));
}

// floor(x / 255) for x in 0..65535.
template <class V>
inline typename V::T div255(typename V::T x) {
  return V::template srli16<7>(V::mulhi16(x, V::set16(0x8081)));
}

// Runs `op(d, s)` over whole blocks and hands the rest of the row to `tail`.
template <class V, class Op, class Tail>
inline void eachBlock(uint8_t* dst, const uint8_t* src, size_t count, Op op, Tail tail) {
  size_t i = 0;
  for (; i + V::kBytes <= count; i += V::kBytes) V::store(dst + i, op(V::load(dst + i), V::load(src + i)));
  tail(dst + i, src + i, count - i);
}

// Applies `op16(dLanes, sLanes)` to the unpacked 16-bit halves of each block.
template <class V, class Op16>
inline typename V::T widened(typename V::T d, typename V::T s, Op16 op16) {
  const typename V::T lo = op16(V::lo8(d), V::lo8(s));
  const typename V::T hi = op16(V::hi8(d), V::hi8(s));
  return V::pack16(lo, hi);
}

// The colour bytes of `r`, the alpha bytes of `d`.
template <class V>
inline typename V::T keepAlpha(typename V::T r, typename V::T d) {
  const typename V::T colour = V::set32(0x00FFFFFFu);
  return V::or_(V::and_(r, colour), V::andnot(colour, d));
}

// d + floor((s - d) * w / 256) for every byte of a block, without unpacking: the
// even bytes (0 and 2 of each pixel) are taken in the low halves of the 16-bit
// lanes, the odd bytes (1 and 3) in the high halves, and each sum d * 256 +
// (s - d) * w holds its result in its high byte. wEven and wOdd are the 16-bit
// weights of the lanes' even and odd bytes, 0..256 each.
template <class V>
inline typename V::T lerpBlock(typename V::T d, typename V::T s, typename V::T wEven, typename V::T wOdd) {
  const typename V::T low = V::set16(0x00FF);
  const typename V::T even =
      V::add16(V::template slli16<8>(d), V::mullo16(V::sub16(V::and_(s, low), V::and_(d, low)), wEven));
  const typename V::T odd = V::add16(V::andnot(low, d), V::mullo16(V::sub16(V::template srli16<8>(s),
                                                                            V::template srli16<8>(d)),
                                                                  wOdd));
  return V::or_(V::template srli16<8>(even), V::andnot(low, odd));
}

template <class V>
void lerpBytes(uint8_t* dst, const uint8_t* src, int a, size_t count) {
  const typename V::T w = V::set16(a);
  eachBlock<V>(dst, src, count, [&](auto d, auto s) { return lerpBlock<V>(d, s, w, w); },
               [&](uint8_t* dd, const uint8_t* ss, size_t n) { reference::lerpBytes(dd, ss, a, n); });
}

template <class V>
void lerpRows(uint8_t* dst, const uint8_t* a, const uint8_t* b, int w, size_t count) {
  const typename V::T weight = V::set16(w);
  size_t i = 0;
  for (; i + V::kBytes <= count; i += V::kBytes) {
    V::store(dst + i, lerpBlock<V>(V::load(a + i), V::load(b + i), weight, weight));
  }
  reference::lerpRows(dst + i, a + i, b + i, w, count - i);
}

// The per-pixel weight w (in the low 16 bits of each pixel's 32-bit lane, 0 above)
// as the even and the odd weights of lerpBlock: blue, green and red get w, alpha
// gets 0, which keeps the destination alpha.
template <class V>
inline typename V::T lerpPixels(typename V::T d, typename V::T s, typename V::T w32) {
  return lerpBlock<V>(d, s, V::or_(w32, V::template slli32<16>(w32)), w32);
}

// Blocks whose source alphas are all 0 (the bulk of text and sprite layers) need no
// multiplication: weight 1 lowers a colour byte by one where the source byte is
// below it (floor of a small negative quotient) and keeps it elsewhere. The first
// pixel's alpha, read as a plain byte, decides whether the vector test is worth
// making, so that rows of mixed alpha pay a scalar comparison and no vector work.
template <class V>
inline bool transparentRun(const uint8_t* src, typename V::T s) {
  return src[3] == 0 && (V::movemask8(V::cmpeq8(s, V::set8(0))) & V::kAlphaBits) == V::kAlphaBits;
}

template <class V>
inline typename V::T weightOne(typename V::T d, typename V::T s) {
  return V::sub8(d, V::minU8(V::subsU8(d, s), V::set32(0x00010101u)));
}

// The grouped form (blendAlphaFullGrouped): floor(s * ws / 256) with s in the high
// byte of a 16-bit lane is its high multiply by ws, so even and odd bytes take the
// same steps and their sums (at most 255) land in the low bytes.
template <class V>
void blendAlphaFull(uint8_t* dst, const uint8_t* src, size_t count) {
  const typename V::T zero = V::set8(0);
  const typename V::T opaque = V::set8(0xFF);
  const typename V::T high = V::set16(0xFF00);
  const typename V::T one = V::set16(1);
  const typename V::T full = V::set16(256);
  size_t i = 0;
  for (; i + V::kBytes <= count; i += V::kBytes) {
    const typename V::T s = V::load(src + i);
    const unsigned firstAlpha = src[i + 3];
    if ((firstAlpha == 0 || firstAlpha == 255) &&
        (V::movemask8(V::cmpeq8(s, firstAlpha ? opaque : zero)) & V::kAlphaBits) == V::kAlphaBits) {
      if (firstAlpha) V::store(dst + i, s);
      continue;
    }
    const typename V::T d = V::load(dst + i);
    const typename V::T a32 = V::template srli32<24>(s);
    const typename V::T a = V::or_(a32, V::template slli32<16>(a32));
    const typename V::T ws = V::add16(a, one);
    const typename V::T wd = V::sub16(full, a);
    const typename V::T even = V::add16(V::mulhi16(V::template slli16<8>(s), ws),
                                        V::mulhi16(V::template slli16<8>(d), wd));
    const typename V::T odd = V::add16(V::mulhi16(V::and_(s, high), ws), V::mulhi16(V::and_(d, high), wd));
    V::store(dst + i, V::or_(even, V::template slli16<8>(odd)));
  }
  blendAlphaFullGrouped(dst + i, src + i, count - i);
}

template <class V>
void blendAlphaPartial(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const typename V::T one = V::set32(1);
  const typename V::T opacity = V::set16(o);
  size_t i = 0;
  for (; i + V::kBytes <= count; i += V::kBytes) {
    const typename V::T s = V::load(src + i);
    const typename V::T d = V::load(dst + i);
    if (transparentRun<V>(src + i, s)) {
      V::store(dst + i, weightOne<V>(d, s));
      continue;
    }
    const auto w = V::add16(V::template srli16<8>(V::mullo16(V::template srli32<24>(s), opacity)), one);
    V::store(dst + i, lerpPixels<V>(d, s, w));
  }
  reference::blendAlphaPartial(dst + i, src + i, o, count - i);
}

// d - floor((d - s) * t / 256) = (d * (256 - t) + s * t + 255) >> 8, and a weight
// of 1 or less taken as 0 leaves d as it is.
template <class V>
void blendMaskedFull(uint8_t* dst, const uint8_t* src, const uint8_t* mask, const MaskWeights& weights,
                     size_t count) {
  constexpr size_t kPixels = V::kBytes / 4;
  const typename V::T bias = V::set16(255);
  int32_t t[kPixels];
  size_t i = 0;
  for (; i + V::kBytes <= count; i += V::kBytes) {
    for (size_t k = 0; k < kPixels; ++k) {
      const int32_t w = weights.weight[mask[i + 4 * k]];
      t[k] = w > 1 ? w : 0;
    }
    const typename V::T t32 = V::load(reinterpret_cast<const uint8_t*>(t));
    const typename V::T d = V::load(dst + i);
    const typename V::T s = V::load(src + i);
    auto blend = [&](typename V::T dl, typename V::T sl, typename V::T w) {
      return V::template srli16<8>(V::add16(weightedSum16<V>(dl, sl, w), bias));
    };
    const auto lo = blend(V::lo8(d), V::lo8(s), V::spreadLo32(t32));
    const auto hi = blend(V::hi8(d), V::hi8(s), V::spreadHi32(t32));
    V::store(dst + i, keepAlpha<V>(V::pack16(lo, hi), d));
  }
  reference::blendMaskedFull(dst + i, src + i, mask + i, weights, count - i);
}

template <class V>
void addBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(dst, src, count, [](auto d, auto s) { return V::addsU8(d, s); }, reference::addBytes);
}

template <class V>
void addBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const typename V::T w = V::set16(o);
  eachBlock<V>(
      dst, src, count,
      [&](auto d, auto s) {
        return lerpBlock<V>(d, V::addsU8(d, s), w, w);
      },
      [&](uint8_t* dd, const uint8_t* ss, size_t n) { reference::addBytesScaled(dd, ss, o, n); });
}

template <class V>
void subtractBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(dst, src, count, [](auto d, auto s) { return V::subsU8(s, d); }, reference::subtractBytes);
}

template <class V>
void multiplyBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(
      dst, src, count,
      [](auto d, auto s) { return widened<V>(d, s, [](auto dl, auto sl) { return div255<V>(V::mullo16(dl, sl)); }); },
      reference::multiplyBytes);
}

// s + d - floor(s * d / 255), which never exceeds 255.
template <class V>
inline typename V::T screen16(typename V::T dl, typename V::T sl) {
  return V::sub16(V::add16(dl, sl), div255<V>(V::mullo16(dl, sl)));
}

template <class V>
void screenBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(
      dst, src, count,
      [](auto d, auto s) { return widened<V>(d, s, [](auto dl, auto sl) { return screen16<V>(dl, sl); }); },
      reference::screenBytes);
}

template <class V>
void screenBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const typename V::T w = V::set16(o);
  eachBlock<V>(
      dst, src, count,
      [&](auto d, auto s) {
        return widened<V>(d, s, [&](auto dl, auto sl) { return lerp16<V>(dl, screen16<V>(dl, sl), w); });
      },
      [&](uint8_t* dd, const uint8_t* ss, size_t n) { reference::screenBytesScaled(dd, ss, o, n); });
}

template <class V>
void maxBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(dst, src, count, [](auto d, auto s) { return V::maxU8(d, s); }, reference::maxBytes);
}

template <class V>
void minBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  eachBlock<V>(dst, src, count, [](auto d, auto s) { return V::minU8(d, s); }, reference::minBytes);
}

// max(s + d - 255, 0) = s minus (255 - d), saturated.
template <class V>
void linearBurnBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  const typename V::T ones = V::set8(0xFF);
  eachBlock<V>(dst, src, count, [&](auto d, auto s) { return V::subsU8(s, V::xor_(d, ones)); },
               reference::linearBurnBytes);
}

// d + 2s - 256 in signed lanes; the pack saturates it to 0..255.
template <class V>
void linearLightBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  const typename V::T bias = V::set16(256);
  eachBlock<V>(
      dst, src, count,
      [&](auto d, auto s) {
        return widened<V>(d, s, [&](auto dl, auto sl) { return V::sub16(V::add16(dl, V::add16(sl, sl)), bias); });
      },
      reference::linearLightBytes);
}

// Each block of source bytes (V::kBytes / 4 pixels) of two rows gives half as many
// destination pixels.
template <class V>
void halveRows(uint8_t* dst, const uint8_t* src, size_t sourceStride, size_t pixelCount) {
  constexpr size_t kOut = V::kBytes / 8;  // destination pixels per block
  const uint8_t* below = src + sourceStride * 4;
  size_t i = 0;
  for (; i + kOut <= pixelCount; i += kOut) {
    const typename V::T top = V::load(src + i * 8);
    const typename V::T bottom = V::load(below + i * 8);
    const auto lo = V::add16(V::lo8(top), V::lo8(bottom));  // pixel pairs (0, 1)
    const auto hi = V::add16(V::hi8(top), V::hi8(bottom));  // pixel pairs (2, 3)
    const auto sums = V::pairSums64(lo, hi);
    V::storeLowHalf(dst + i * 4, V::pack16(V::template srli16<2>(sums), V::template srli16<2>(sums)));
  }
  reference::halveRows(dst + i * 4, src + i * 8, sourceStride, pixelCount - i);
}

// The slots the vector forms replace.
template <class V>
void bindVectorForms(PrimitiveTable& table) {
  table.lerpBytes = lerpBytes<V>;
  table.blendAlphaFull = blendAlphaFull<V>;
  table.blendAlphaPartial = blendAlphaPartial<V>;
  table.blendMaskedFull = blendMaskedFull<V>;
  table.lerpRows = lerpRows<V>;
  table.addBytes = addBytes<V>;
  table.addBytesScaled = addBytesScaled<V>;
  table.subtractBytes = subtractBytes<V>;
  table.multiplyBytes = multiplyBytes<V>;
  table.screenBytes = screenBytes<V>;
  table.screenBytesScaled = screenBytesScaled<V>;
  table.maxBytes = maxBytes<V>;
  table.minBytes = minBytes<V>;
  table.linearBurnBytes = linearBurnBytes<V>;
  table.linearLightBytes = linearLightBytes<V>;
  table.halveRows = halveRows<V>;
}

}  // namespace tamsel::vector_forms
