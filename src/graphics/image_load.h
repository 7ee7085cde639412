#pragma once
// Loading an image file named by a script into a layer.

#include <string>
#include <string_view>

namespace tamsel {

struct Layer;
struct Runtime;

// The game name of an image file as the look-up wants it: resolved as a path with
// spaces allowed, ASCII capitals folded to lower case (the byte after a lead byte
// left alone) and "/" turned into "\".
std::string normaliseImageName(Runtime& rt, std::string_view name);

// Loads the image file `name` into the layer's buffer, replacing it: a name that
// ends in ".bmp", ".png", ".jpg" or ".gif" is looked up as it is, any other is tried
// with the configured extensions in order (Settings::imageExtensionOrder). An empty
// name or a file not found gives a 1 x 1 transparent layer without a message.
// After decoding every alpha-0 pixel is kTransparentPixel, and the frame pacing
// starts its period anew so that the loading time does not count as lateness.
// 0, or -1 after a reported failure (the layer may then have its new size and no
// buffer).
int loadLayerImage(Runtime& rt, Layer& layer, std::string_view name);

}  // namespace tamsel
