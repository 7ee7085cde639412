// Feeds arbitrary bytes to the BMP decoder: it must fail cleanly or decode, never
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "graphics/image_decode.h"
#include "shared/byte_reader.h"

TAMSEL_FUZZ_TARGET(image_bmp) {
  // Large pictures only cost time here; the size checks have their own tests.
  if (size >= 26) {
    const int64_t width = static_cast<int32_t>(tamsel::readU32LE(data + 18));
    const int64_t height = static_cast<int32_t>(tamsel::readU32LE(data + 22));
    if (width * height > (1 << 16) || width * height < -(1 << 16)) return 0;
  }
  tamsel::Runtime rt;
  tamsel::Layer image;
  tamsel::decodeImage(rt, image, tamsel::MediaKind::Bmp, data, size, "fuzz");
  std::free(image.pixels);
  return 0;
}
