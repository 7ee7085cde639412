// Feeds arbitrary bytes to the frame-file reader and decodes the first frames: it
// must refuse or decode cleanly, never read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/runtime.h"
#include "fuzz_target.h"
#include "graphics/animation.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"
#include "large_pictures.h"

namespace {

constexpr uint32_t kFramesTried = 4;

// A frame may be 8192 x 65500 pixels.
bool announcesLargePicture(const std::vector<uint8_t>& stream) {
  return tamsel::fuzz::jpegAnnouncesLargePicture(stream.data(), stream.size());
}

}  // namespace

TAMSEL_FUZZ_TARGET(frame_file) {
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
