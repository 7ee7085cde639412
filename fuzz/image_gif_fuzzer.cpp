// Feeds arbitrary bytes to the GIF decoder: it must fail cleanly or decode, never
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "graphics/image_decode.h"
#include "shared/byte_reader.h"

TAMSEL_FUZZ_TARGET(image_gif) {
  // Large screens only cost time here; the size checks have their own tests.
  if (size >= 10 && int64_t{tamsel::readU16LE(data + 6)} * tamsel::readU16LE(data + 8) > (1 << 16)) return 0;
  tamsel::Runtime rt;
  tamsel::Layer image;
  tamsel::decodeImage(rt, image, tamsel::MediaKind::Gif, data, size, "fuzz");
  std::free(image.pixels);
  return 0;
}
