// The drawing kernels compiled for the AVX2 instruction set (see draw_vector.h).

#include <emmintrin.h>
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/draw_kernels.h"

namespace tamsel {
namespace {
#include "graphics/draw_vector.h"
}  // namespace

void bindAvx2DrawKernels(DrawKernels& kernels) { vector_draw::bindVectorDrawKernels(kernels); }

}  // namespace tamsel
