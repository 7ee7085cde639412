/*
 * Fills a layer from an image name: the name is normalised, searched for with the configured
 * extensions, and the file found is loaded and decoded by its kind. An empty name or a missing
 * file is no error but gives a 1 x 1 transparent pixel, so callers see -1 only for lookup,
 * loading, allocation or decoding failures.
 */
#include "graphics/image_load.h"

#include "app/runtime.h"
#include "graphics/image_decode.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Extensions by the codes of the configured search order.
const char* extensionOfCode(uint8_t code) {
  // A code outside 1 to 4 puts a null entry into the configured search list.
  switch (code) {
    case 1: return ".png";
    case 2: return ".bmp";
    case 3: return ".jpg";
    case 4: return ".gif";
    default: return nullptr;
  }
}

// Finds the file: 1 with `found` naming it, 0 when there is none, -1 after
// reporting a pack that cannot be opened.
int findImageFile(Runtime& rt, const std::string& name, FileImage& file, std::string& found) {
  const auto& order = rt.settings.imageExtensionOrder;
  return findFileTryingExtensions(rt, name, {".png", ".bmp", ".jpg", ".gif"},
                                  {extensionOfCode(order[0]), extensionOfCode(order[1]), extensionOfCode(order[2]),
                                   extensionOfCode(order[3])},
                                  file, found);
}

}  // namespace

std::string normaliseImageName(Runtime& rt, std::string_view name) {
  std::string resolved;
  // When resolving fails, the name is used as given. Either way it is folded afterwards, so
  // IMG/A.PNG left unresolved becomes img\a.png.
  if (resolvePath(rt, name, "", true, resolved) < 0) resolved = std::string(name);
  foldAsciiLowerInPlace(resolved);
  slashesToBackslashes(resolved);
  return resolved;
}

int loadLayerImage(Runtime& rt, Layer& layer, std::string_view name) {
  FileImage file;
  std::string found;
  // An empty name counts as not found, without a search.
  const int where = name.empty() ? 0 : findImageFile(rt, normaliseImageName(rt, name), file, found);
  if (where < 0) return -1;

  int result = 0;
  if (where == 0) {
    layer.useAlpha = 0;
    if (!allocateImagePixels(rt, layer, 1, 1, name)) return -1;
    layer.pixels[0] = layer.pixels[1] = layer.pixels[2] = layer.pixels[3] = 0;
    // The four zero bytes have alpha 0, so this turns the pixel into 0x00808080.
    rewriteTransparentPixels(layer);
  } else {
    if (loadFile(rt, file, found, true, false) != kLoadOk) return -1;
    // Loose and compiler-provided files carry no kind of their own.
    const MediaKind kind = file.mediaKind != MediaKind::Unknown ? file.mediaKind : mediaKindFromName(found);
    // Passing found instead of name makes decoder messages show the file really used.
    result = decodeImage(rt, layer, kind, file.data.data(), file.data.size(), found);
  }
  // Also reached after a failed decode, whereas the early returns above skip it.
  resetPacingReference(rt);
  return result;
}

}  // namespace tamsel
