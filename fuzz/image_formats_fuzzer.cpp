// libFuzzer targets: arbitrary bytes as a PNG or JPEG file, decoded through the
// engine's wrappers of the two libraries: they must fail cleanly or decode, never
// read or write outside their buffers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "graphics/image_decode.h"
#include "large_pictures.h"

namespace {

using namespace tamsel;

uint32_t readU32BE(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

bool pngAnnouncesLargePicture(const uint8_t* data, size_t size) {
  return size >= 24 && uint64_t{readU32BE(data + 16)} * readU32BE(data + 20) > fuzz::kLargestPixelsTried;
}

void decode(MediaKind kind, const uint8_t* data, size_t size) {
  Runtime rt;
  Layer image;
  decodeImage(rt, image, kind, data, size, "fuzz");
  std::free(image.pixels);
}

}  // namespace

TAMSEL_FUZZ_TARGET(image_png) {
  if (!pngAnnouncesLargePicture(data, size)) decode(MediaKind::Png, data, size);
  return 0;
}

TAMSEL_FUZZ_TARGET(image_jpeg) {
  if (!fuzz::jpegAnnouncesLargePicture(data, size)) decode(MediaKind::Jpeg, data, size);
  return 0;
}
