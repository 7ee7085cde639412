// Feeds arbitrary bytes to the GIF decoder: it must fail cleanly or decode, never
// read or write outside its buffers.

#include <cstddef>
#include <cstdint>

#include "app/runtime.h"
#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamsel::Runtime rt;
  tamsel::ImageTarget image;
  tamsel::decodeImage(rt, image, tamsel::MediaKind::Gif, data, size, "fuzz");
  return 0;
}
