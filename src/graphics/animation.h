#pragma once
// Showing frames of a frame file (graphics/frame_file.h) in a layer. One frame file
// is open at a time, held in GraphicsState::animation.

#include <cstdint>
#include <string_view>

namespace tamsel {

struct FrameFile;
struct Layer;
struct Runtime;
struct TreeNode;

// Releases the open frame file, then loads and opens the game file `name` ("/"
// may separate folders). 0, or -1 after reporting 104010 with the name (a file
// that cannot be loaded, or whose header, tables or streams do not fit in it);
// no file is open then.
int openAnimation(Runtime& rt, std::string_view name);

// Releases the open frame file; its frame count becomes 0.
void closeAnimation(Runtime& rt);

// Decodes frame `frame` (< file.frameCount()) of `file` into `out`: size, pixels
// (blue, green, red, 255, with the alpha samples when the file has alpha; the
// caller frees them with std::free) and useAlpha. 0, or -1 after a report (see
// showAnimationFrame); `out.pixels` is then null.
int decodeFrame(Runtime& rt, const FrameFile& file, uint32_t frame, Layer& out);

// Shows frame `frame`, clamped to the open file's frames, in the layer of `node`:
// the layer takes the colour stream's size (a new buffer when it differs), every
// pixel becomes blue, green, red, 255, and with the file's alpha flag the alpha
// stream's samples go into the alpha bytes; useAlpha follows the alpha flag. The
// layer's area is marked for recomposition before and after. Nothing happens
// without an open file or with a file of no frames. 0, or -1 after a report:
// Messages carry the file's name:
//   100210  a stream that is not a JPEG, or an alpha stream of another size
//   100010  a frame wider than 8192 (with the size text)
//   104030  no memory for the frame
// A failure leaves the layer as it was.
int showAnimationFrame(Runtime& rt, TreeNode* node, int64_t frame);

}  // namespace tamsel
