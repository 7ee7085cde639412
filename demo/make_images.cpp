// Writes the demo game's images into the folder given on the command line. They
// are drawn here so that the demo ships nothing it did not make itself:
//   bg.png        640 x 480 opaque sky and ground
//   ball.png      56 x 56 red ball with a soft, partly transparent edge
//   ball2.png     40 x 40 blue ball of the same kind
//   glow.png      160 x 160 yellow glow fading to nothing (drawn with a blend mode)
//   panel.bmp     320 x 96 band of colours (24-bit BMP)
//   panelmask.bmp 320 x 96 grey ramp whose blue byte becomes the panel's alpha
//   window.png    600 x 100 half-transparent dark blue message window
//   page.png      580 x 88 fully transparent: the layer the message text is typed into

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/image_writer.h"
#include "platform/files.h"

namespace {

using tamsel::encodeBmp;
using tamsel::encodePng;

struct Picture {
  int32_t width, height;
  std::vector<uint8_t> pixels;  // blue, green, red, alpha

  Picture(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
  void set(int32_t x, int32_t y, int r, int g, int b, int a) {
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    p[3] = static_cast<uint8_t>(a);
  }
};

int mix(int a, int b, int t, int range) { return a + (b - a) * t / range; }

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool savePng(const std::string& path, const Picture& picture, bool opaque) {
  std::vector<uint8_t> bytes;
  return encodePng(picture.pixels.data(), picture.width, picture.height, opaque, 9, bytes) && save(path, bytes);
}

bool saveBmp(const std::string& path, const Picture& picture) {
  return save(path, encodeBmp(picture.pixels.data(), picture.width, picture.height));
}

Picture background() {
  Picture p(640, 480);
  constexpr int kHorizon = 360;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      if (y < kHorizon) {
        p.set(x, y, mix(24, 120, y, kHorizon), mix(32, 170, y, kHorizon), mix(96, 230, y, kHorizon), 255);
      } else {
        const int t = y - kHorizon;
        // Darker stripes every 16 rows give the ground some depth.
        const int shade = (t / 16) % 2 ? 0 : 12;
        p.set(x, y, mix(70, 30, t, 120) + shade, mix(140, 80, t, 120) + shade, mix(60, 30, t, 120), 255);
      }
    }
  }
  return p;
}

// A disc of `radius` around the centre; the last two pixels of its edge fade out.
Picture ball(int32_t size, int r, int g, int b) {
  Picture p(size, size);
  const double centre = (size - 1) / 2.0, radius = size / 2.0 - 1;
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      if (d > radius) continue;
      const int alpha = d > radius - 2 ? static_cast<int>((radius - d) / 2 * 255) : 255;
      // Lighter towards the upper left.
      const int light = std::min(255, static_cast<int>(std::hypot(x - centre * 0.6, y - centre * 0.6) * 255 / radius));
      p.set(x, y, mix(255, r, light, 255), mix(255, g, light, 255), mix(255, b, light, 255), alpha);
    }
  }
  return p;
}

Picture glow() {
  Picture p(160, 160);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const double d = std::hypot(x - 79.5, y - 79.5) / 80.0;
      const int alpha = d >= 1 ? 0 : static_cast<int>((1 - d) * (1 - d) * 255);
      p.set(x, y, 255, 220, 120, alpha);
    }
  }
  return p;
}

Picture panel() {
  Picture p(320, 96);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const int band = x * 6 / p.width;  // six bands of colour
      static const int kColours[6][3] = {{220, 60, 60}, {230, 150, 40}, {230, 220, 60},
                                         {60, 190, 90}, {60, 120, 220}, {150, 80, 200}};
      const int edge = y < 4 || y >= p.height - 4 ? 40 : 0;
      p.set(x, y, kColours[band][0] - edge, kColours[band][1] - edge, kColours[band][2] - edge, 255);
    }
  }
  return p;
}

// Left to right from opaque to clear, with a clear window in the middle.
Picture panelMask() {
  Picture p(320, 96);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      int level = 255 - x * 255 / (p.width - 1);
      if (x >= 140 && x < 180 && y >= 24 && y < 72) level = 0;
      p.set(x, y, level, level, level, 255);
    }
  }
  return p;
}

// The message window: dark blue, three-quarters opaque, with a lighter frame.
Picture messageWindow() {
  Picture p(600, 100);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const bool frame = x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2;
      if (frame) p.set(x, y, 160, 180, 230, 255);
      else p.set(x, y, 16, 24, 64, 192);
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_images FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];
  if (!tamsel::makeDirectories(folder)) {
    std::fprintf(stderr, "make_demo_images: cannot create %s\n", folder.c_str());
    return 73;
  }
  const bool written = savePng(folder + "/bg.png", background(), true) &&
                       savePng(folder + "/ball.png", ball(56, 200, 40, 40), false) &&
                       savePng(folder + "/ball2.png", ball(40, 40, 90, 210), false) &&
                       savePng(folder + "/glow.png", glow(), false) && saveBmp(folder + "/panel.bmp", panel()) &&
                       saveBmp(folder + "/panelmask.bmp", panelMask()) &&
                       savePng(folder + "/window.png", messageWindow(), false) &&
                       savePng(folder + "/page.png", Picture(580, 88), false);
  if (!written) {
    std::fprintf(stderr, "make_demo_images: cannot write the images into %s\n", folder.c_str());
    return 74;
  }
  return 0;
}
