#pragma once
// GPU area: the main window's finished frame put on screen by the graphics card.
// The engine composes in software; the card only holds the frame in one texture and
// draws it as one textured quad through a sharpening filter, which scales it to the
// window. A backend without it leaves its pointer null; platformOffers answers for it.
//
// While a window is open here, the video area's present is not used for it; close
// gives the window back to the video area.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Platform;

// A rectangle in client pixels (top-left origin). The quad carries the whole
// texture, so the frame itself covers only its game-sized top-left part.
struct GpuQuad {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The two filters: level 3 samples four texels itself with exact weights, level 2
// lets the card's linear sampler blend them in one fetch. Both bend the weights
// around the centre the way the software bilinear filter does.
enum class GpuFilter : uint8_t { Level2 = 2, Level3 = 3 };

struct GpuFrame {
  const uint8_t* pixels = nullptr;  // bytes blue, green, red, alpha; alpha ignored
  int width = 0;
  int height = 0;
  int stride = 0;
  // Rows [firstRow, endRow) changed since the last frame; the first frame after an
  // open uploads every row whatever these say.
  int firstRow = 0;
  int endRow = 0;
  GpuQuad quad;
};

enum class GpuStatus : uint8_t {
  Ok,
  Lost,            // the context is gone (the window was re-created, the driver reset): open again
  TextureRefused,  // the driver cannot make a texture of that size
  Failed,          // anything else: the card cannot be used
};

struct GpuArea {
  // Readies window `index` for GPU presentation with a textureWidth x textureHeight
  // texture. On anything but Ok (`errorUtf8` says why) the window stays with the
  // video area.
  GpuStatus (*open)(Platform&, int index, int textureWidth, int textureHeight, GpuFilter filter,
                    std::string& errorUtf8);
  // Gives the window back to the video area; nothing when it is not open here.
  void (*close)(Platform&, int index);
  // Uploads the changed rows, clears the window to black and draws the quad. A window
  // without drawing area (0 x 0) takes the upload and draws nothing.
  GpuStatus (*present)(Platform&, int index, const GpuFrame& frame, std::string& errorUtf8);
  // The client area as the last present drew it (bytes blue, green, red, alpha,
  // rows top-down); false when the window is not open here.
  bool (*readBack)(Platform&, int index, std::vector<uint8_t>& pixels, int& width, int& height);
  // The driver's largest texture side for the window's context; 0 when the window
  // is not open here.
  int (*largestTexture)(Platform&, int index);
};

}  // namespace tamsel
