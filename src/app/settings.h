#pragma once
// Every setting of the engine in one place: what it controls, its values, its
// default, and where it comes from. Sources, weakest first:
//   built-in defaults (below)
//   compiled configuration "tmbin\tmcfg.tbn" (game-wide, written by the compiler)
//   user settings "tmcfg.dat" (per user, written by the settings program)
//   command line (tamsel --help)
// A source only sets what it names; later sources do not undo earlier ones except
// where a field says so.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

enum class ScaleMode : uint8_t { Fit = 0, Fill = 1, Stretch = 2, Unscaled = 3 };

// How the game screen reaches the window.
enum class DrawingMethod : uint8_t { GpuSharp = 0, GpuSmooth = 1, CpuBilinear = 2, CpuNearest = 3 };

struct SnapshotRequest {
  uint64_t frame = 0;      // written after this frame has composed
  std::string path;        // PNG file (UTF-8 path)
};

struct Settings {
  // --- command line -------------------------------------------------------------
  bool headless = false;                 // --headless: no window, no sound device, virtual clock
  int64_t frameLimit = -1;               // --frames N: end normally after N frames; -1 none
  std::string snapshotPath;              // --snapshot FILE.png: W0 when the program ends
  std::vector<SnapshotRequest> snapshotsAt;  // --snapshot-at N:FILE.png
  bool showInfo = false;                 // --info: the licence notice only
  std::string inputScriptPath;           // --input FILE: scripted input (headless)
  std::vector<std::string> gameArguments;    // after "--": the script's arguments 1..8

  // --- compiled configuration (tmbin\tmcfg.tbn) ----------------------------------
  int32_t screenWidth = 640;             // logical game screen; 0 x 0 means the desktop size
  int32_t screenHeight = 480;
  bool mainWindowVisible = true;         // shown at the first frame (window code)
  std::array<uint8_t, 4> imageExtensionOrder{1, 2, 3, 4};  // 1 .png 2 .bmp 3 .jpg 4 .gif (image look-up)
  std::array<uint8_t, 4> configurationReserved{};          // copied, not used
  std::array<uint8_t, 2> soundExtensionOrder{1, 2};        // 1 .ogg 2 .wav (sound look-up)
  bool framesOnOwnThread = false;        // run frames on a thread of their own
  bool debugMode = false;                // corner check, editor button of the error dialog; system variable
  bool soundEnabled = true;              // sound engine
  bool resizableWindow = false;          // main window keeps its sizing border (window code)
  bool windowFrame = true;               // false: borderless popup main window (window code)
  std::string title = " ";               // Shift-JIS window title; a single space when empty
  int32_t textureWidth = 0;              // GPU presenter texture size; 0 until computed
  int32_t textureHeight = 0;

  // --- user settings (tmcfg.dat) -------------------------------------------------
  bool userSettingsFound = false;
  uint8_t movieMethod = 1;               // slot 0: 0 media control, 1 filter graph (movies, frame skipping)
  uint8_t userSlot1 = 0;                 // slot 1: stored, not used
  bool allowSse = true;                  // slot 2: vector primitives, SSE scalers, JPEG colour conversion
  bool allowSse2 = true;                 // slot 3: vector primitives even when slot 2 forbids SSE
  int workerCap = 16;                    // slot 4: 0 -> 1 blend worker; else up to the core count, at most this
  uint8_t displayModeOption = 0;         // slot 5: full-screen display-mode switching option
  bool keepDesktopResolution = false;    // slot 6: full screen keeps the desktop resolution
  ScaleMode scaleMode = ScaleMode::Fit;  // slot 7
  DrawingMethod drawingMethod = DrawingMethod::CpuBilinear;  // slot 8
  bool reportTitleDoubleClick = false;   // slot 9: title-bar double-clicks go to the script
  uint32_t publishedUserValue = 0;       // slot 10: published as a numeric system variable
  // slot 13 and the presentation options forced after reading the file
  bool slot13Option = false;
  int32_t slot13SizeA = 0;
  int32_t slot13SizeB = 0;

  // --- built in, changed by script commands ---------------------------------------
  uint32_t framesPerSecond = 60;         // frame pacing
  bool frameSkip = true;                 // skip drawing after three late periods
  bool keepRunningWhileInactive = true;  // scripts keep running when the window loses focus
  int packScanDepth = 1;                 // "pac" folder depth of the pack scan
};

}  // namespace tamsel
