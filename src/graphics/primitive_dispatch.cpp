// Binding the primitive table to the routines of one level.

#include "graphics/pixel_primitives.h"
#include "graphics/processor_features.h"

#ifndef TAMSEL_X86_VECTOR
// Decides whether a level of pixel routines can run and fills a PrimitiveTable with that level's
// routines. A build with TAMSEL_X86_VECTOR at 0 accepts the reference level only. Binding does not
// look at the processor, so primitiveLevelAvailable has to accept a level before its table is
// used.
#define TAMSEL_X86_VECTOR 0
#endif

namespace tamsel {

bool primitiveLevelAvailable(const ProcessorFeatures& features, PrimitiveLevel level) {
  if (level == PrimitiveLevel::Reference) return true;
#if TAMSEL_X86_VECTOR
  if (level == PrimitiveLevel::Sse2) return features.sse2;
  if (level == PrimitiveLevel::Avx2) return features.avx2;
  // Both flags are needed because this level keeps the SSE2 forms in the slots that the SSSE3
  // binding does not replace.
  if (level == PrimitiveLevel::Ssse3) return features.sse2 && features.ssse3;
#endif
  return false;
}

void bindPrimitiveTable(PrimitiveTable& table, PrimitiveLevel level) {
  using namespace reference;
  // The list is positional, so its order must match the members of PrimitiveTable.
  table = PrimitiveTable{zeroBytes,      fillBytes,         fillWords,       copyBytes,        lerpBytes,
                         blendAlphaFull, blendAlphaPartial, blendMaskedFull, lerpRows,         addBytes,
                         addBytesScaled, subtractBytes,     multiplyBytes,   screenBytes,      screenBytesScaled,
                         maxBytes,       minBytes,          linearBurnBytes, linearLightBytes, halveRows,
                         overFull,       overPartial,       overScaledPartial, overScaledFull};
#if TAMSEL_X86_VECTOR
  if (level == PrimitiveLevel::Sse2 || level == PrimitiveLevel::Ssse3) bindSse2Primitives(table);
  // Runs after the SSE2 binding, which would otherwise overwrite lerpBytes, lerpRows and
  // addBytesScaled.
  if (level == PrimitiveLevel::Ssse3) bindSsse3Primitives(table);
  if (level == PrimitiveLevel::Avx2) bindAvx2Primitives(table);
#endif
}

}  // namespace tamsel
