/*
 * Loads a frame file into the single open slot and turns its JPEG streams into layer pictures.
 * Opening fills rt.graphics.animation; showing reads that slot, decodes the wanted frame into a
 * temporary image and hands the buffer to the layer only after success. Buffers change hands by
 * exchange with null, so one owner is left to free them.
 */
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

// Only kDecodeFailed is reported here; any other failure becomes -1 without a message from this
// function.
int decodeStream(Runtime& rt, const std::vector<uint8_t>& stream, DecodedImage& out, std::string_view fileName) {
  const int result = decodeJpegFrame(rt, out.layer, stream.data(), stream.size(), fileName);
  if (result == kDecodeOk) return 0;
  if (result == kDecodeFailed) reportAt(rt, kJpegFailedCode, true, fileName);
  return -1;
}

}  // namespace

int openAnimation(Runtime& rt, std::string_view name) {
  closeAnimation(rt);
  std::string gameName(name);
  slashesToBackslashes(gameName);
  FileImage file;
  // Remembered because only a change during the load tells that the loader has reported; a flag
  // already set proves nothing.
  const bool stopBefore = rt.app.stop;
  if (loadFile(rt, file, gameName, false) != kLoadOk || !openFrameBytes(std::move(file.data), rt.graphics.animation)) {
    // The loader reports what it meets itself (memory, a damaged pack); the rest is ours.
    if (!rt.app.stop || stopBefore) reportAt(rt, kDamagedFileCode, true, gameName);
    closeAnimation(rt);
    return -1;
  }
  rt.graphics.animation.name = gameName;
  return 0;
}

void closeAnimation(Runtime& rt) { rt.graphics.animation = FrameFile{}; }

int decodeFrame(Runtime& rt, const FrameFile& file, uint32_t frame, Layer& out) {
  const std::string_view fileName = file.name;
  DecodedImage colour;
  if (decodeStream(rt, unmaskedColourStream(file, frame), colour, fileName) != 0) return -1;
  if (file.hasAlpha()) {
    DecodedImage alpha;
    if (decodeStream(rt, unmaskedAlphaStream(file, frame), alpha, fileName) != 0) return -1;
    // The copy below indexes both buffers with the colour stream's pixel count, so a smaller alpha
    // image would be read past its end.
    if (alpha.layer.width != colour.layer.width || alpha.layer.height != colour.layer.height) {
      reportAt(rt, kJpegFailedCode, true, fileName);
      return -1;
    }
    // The grey sample sits in every colour byte of the decoded alpha stream.
    const size_t count = static_cast<size_t>(colour.layer.width) * static_cast<size_t>(colour.layer.height);
    for (size_t i = 0; i < count; ++i) colour.layer.pixels[i * 4 + 3] = alpha.layer.pixels[i * 4];
  }
  out.width = colour.layer.width;
  out.height = colour.layer.height;
  out.useAlpha = file.hasAlpha() ? 1 : 0;
  out.pixels = std::exchange(colour.layer.pixels, nullptr);
  return 0;
}

int showAnimationFrame(Runtime& rt, TreeNode* node, int64_t frame) {
  const FrameFile& file = rt.graphics.animation;
  Layer* layer = layerOf(node);
  if (!layer || file.frameCount() == 0) return 0;
  const int64_t last = static_cast<int64_t>(file.frameCount()) - 1;
  // Clamped in 64 bits before narrowing: with 10 frames, -3 gives 0 and 12 gives 9. The frame
  // count test above keeps `last` from being -1.
  const auto index = static_cast<uint32_t>(frame < 0 ? 0 : frame > last ? last : frame);
  DecodedImage decoded;
  if (decodeFrame(rt, file, index, decoded.layer) != 0) return -1;

  // The area the layer leaves when it shrinks is recomposed too.
  markChildArea(node);
  // The old buffer goes only once the new one exists; the layer then owns the decoded pixels.
  std::free(layer->pixels);
  layer->pixels = std::exchange(decoded.layer.pixels, nullptr);
  layer->width = decoded.layer.width;
  layer->height = decoded.layer.height;
  layer->useAlpha = decoded.layer.useAlpha;
  markChildArea(node);
  return 0;
}

}  // namespace tamsel
