#pragma once
// The compiled configuration "tmbin\tmcfg.tbn" as plain data, with its reader and
// writer (shared by the runtime and the tools). Layout, little-endian:
//
//   0   4  tag "TMCF"                    4   4  version
//   8   8  reserved
//   16  4  screen width (i32)            20  4  screen height (i32)
//          0 x 0: the desktop size; otherwise width 128..8192, height 16..8192
//   24  4  main window shown at the first frame (low byte)
//   28  4  image extension order: four codes, 1 .png 2 .bmp 3 .jpg 4 .gif
//   32  4  reserved, copied
//   36  4  sound extension order: the first two bytes, 1 .ogg 2 .wav
//   40  4  frames on their own thread: 0 or 1 (u32)
//   44  4  debug mode (low byte)         48  4  sound enabled (low byte)
//   52  4  resizable main window (low byte)
//   56  4  main window frame (low byte; 0 = borderless)
//   60  4  reserved
//   64  2  title length L (u16), at most 128
//   66  L  window title, Shift-JIS, no terminator
//
// The reader only takes the fields apart; the checks and their messages belong
// to the configuration code of the application.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/compiled_format.h"

namespace tamsel {

constexpr size_t kConfigurationTitleOffset = 66;
constexpr size_t kMaxTitleLength = 128;

struct ConfigurationFile {
  FileHeader header{kConfigurationTag};
  std::array<uint8_t, 8> reserved8{};
  int32_t screenWidth = 640;
  int32_t screenHeight = 480;
  uint32_t visible = 1;
  std::array<uint8_t, 4> imageOrder{1, 2, 3, 4};
  std::array<uint8_t, 4> reserved32{};
  std::array<uint8_t, 4> soundOrder{1, 2, 0, 0};
  uint32_t framesOnOwnThread = 0;
  uint32_t debugMode = 0;
  uint32_t soundEnabled = 1;
  uint32_t resizable = 0;
  uint32_t windowFrame = 1;
  uint32_t reserved60 = 0;
  std::string title;  // Shift-JIS; the file may hold up to 65535 bytes, the runtime accepts 128
};

// False when the file ends before the title's last byte.
bool readConfiguration(const uint8_t* data, size_t size, ConfigurationFile& out, std::string& problem);
std::vector<uint8_t> writeConfiguration(const ConfigurationFile& file);

}  // namespace tamsel
