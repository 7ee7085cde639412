#include "graphics/animation.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/runtime.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// A decoded stream in a record of its own, freed with it.
struct DecodedFrame {
  Layer image;
  DecodedFrame() = default;
  DecodedFrame(const DecodedFrame&) = delete;
  DecodedFrame& operator=(const DecodedFrame&) = delete;
  ~DecodedFrame() { std::free(image.pixels); }
};

int decodeStream(Runtime& rt, const std::vector<uint8_t>& stream, DecodedFrame& out, std::string_view fileName) {
  const int result = decodeJpegFrame(rt, out.image, stream.data(), stream.size(), fileName);
  if (result == kDecodeOk) return 0;
  if (result == kDecodeFailed) reportAt(rt, kJpegFailed, true, fileName);
  return -1;
}

}  // namespace

int openAnimation(Runtime& rt, std::string_view name) {
  closeAnimation(rt);
  std::string gameName(name);
  slashesToBackslashes(gameName);
  FileImage file;
  const bool stopBefore = rt.app.stop;
  if (loadFile(rt, file, gameName, false) != kLoadOk || !openFrameBytes(std::move(file.data), rt.graphics.animation)) {
    // The loader reports what it meets itself (memory, a damaged pack); the rest is ours.
    if (!rt.app.stop || stopBefore) reportAt(rt, kImageUnreadable, true, gameName);
    closeAnimation(rt);
    return -1;
  }
  rt.graphics.animation.name = gameName;
  return 0;
}

void closeAnimation(Runtime& rt) { rt.graphics.animation = FrameFile{}; }

int showAnimationFrame(Runtime& rt, TreeNode* node, int64_t frame) {
  const FrameFile& file = rt.graphics.animation;
  const std::string_view fileName = file.name;
  Layer* layer = layerOf(node);
  if (!layer || file.frameCount() == 0) return 0;
  const int64_t last = static_cast<int64_t>(file.frameCount()) - 1;
  const auto index = static_cast<uint32_t>(frame < 0 ? 0 : frame > last ? last : frame);

  DecodedFrame colour;
  if (decodeStream(rt, unmaskedColourStream(file, index), colour, fileName) != 0) return -1;
  if (file.hasAlpha()) {
    DecodedFrame alpha;
    if (decodeStream(rt, unmaskedAlphaStream(file, index), alpha, fileName) != 0) return -1;
    if (alpha.image.width != colour.image.width || alpha.image.height != colour.image.height) {
      reportAt(rt, kJpegFailed, true, fileName);
      return -1;
    }
    // The grey sample sits in every colour byte of the decoded alpha stream.
    const size_t count = static_cast<size_t>(colour.image.width) * static_cast<size_t>(colour.image.height);
    for (size_t i = 0; i < count; ++i) colour.image.pixels[i * 4 + 3] = alpha.image.pixels[i * 4];
  }

  // The area the layer leaves when it shrinks is recomposed too.
  markChildArea(node);
  std::free(layer->pixels);
  layer->pixels = std::exchange(colour.image.pixels, nullptr);
  layer->width = colour.image.width;
  layer->height = colour.image.height;
  layer->useAlpha = file.hasAlpha() ? 1 : 0;
  markChildArea(node);
  return 0;
}

}  // namespace tamsel
