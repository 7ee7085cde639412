// Feeds arbitrary bytes to the frame-file reader and decodes the first frames: it
// must refuse or decode cleanly, never read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/runtime.h"
#include "graphics/animation.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"

namespace {

constexpr uint32_t kFramesTried = 4;

// Large pictures only cost time here (a frame may be 8192 x 65500 pixels); the size
// checks have their own tests. Any frame-header marker announcing a large picture
// skips the frame.
bool announcesLargePicture(const std::vector<uint8_t>& stream) {
  for (size_t i = 0; i + 8 < stream.size(); ++i) {
    if (stream[i] != 0xFF || stream[i + 1] < 0xC0 || stream[i + 1] > 0xCF) continue;
    const uint32_t height = uint32_t{stream[i + 5]} << 8 | stream[i + 6];
    const uint32_t width = uint32_t{stream[i + 7]} << 8 | stream[i + 8];
    if (uint64_t{width} * height > (1u << 16)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamsel::FrameFile file;
  if (!tamsel::openFrameBytes(std::vector<uint8_t>(data, data + size), file)) return 0;
  file.name = "fuzz";
  tamsel::Runtime rt;
  for (uint32_t frame = 0; frame < file.frameCount() && frame < kFramesTried; ++frame) {
    if (announcesLargePicture(tamsel::unmaskedColourStream(file, frame)) ||
        announcesLargePicture(tamsel::unmaskedAlphaStream(file, frame))) {
      continue;
    }
    tamsel::DecodedImage image;
    tamsel::decodeFrame(rt, file, frame, image.layer);
  }
  return 0;
}
