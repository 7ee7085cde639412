#include "shared/whole_inflate.h"

#include <libdeflate.h>

#include <memory>

namespace tamsel {
namespace {

struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

bool inflateWholeZlib(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, size_t& produced) {
  produced = 0;
  // A decompressor is a few kilobytes of tables, rebuilt for every block anyway:
  // one per call keeps the function free of shared state.
  std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return false;
  return libdeflate_zlib_decompress(decompressor.get(), in, inSize, out, capacity, &produced) ==
         LIBDEFLATE_SUCCESS;
}

}  // namespace tamsel
