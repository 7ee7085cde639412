#pragma once
// Every setting of the engine in one place: what it controls, its values, its
// default, and where it comes from. Sources, weakest first:
//   built-in defaults (below)
//   compiled configuration "tmbin\tmcfg.tbn" (game-wide, written by the compiler)
//   user settings "tmcfg.dat" (per user, written by the settings program)
//   player settings "settings.ini" (per user, global and per game; not headless)
//   command line (tamsel --help)
// A source only sets what it names; later sources do not undo earlier ones except
// where a field says so.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/engine_texts.h"

namespace tamsel {

// Integer is the player's own choice (settings.ini, --scale): the user settings file
// of a game can only name the first four.
enum class ScaleMode : uint8_t { Fit = 0, Fill = 1, Stretch = 2, Unscaled = 3, Integer = 4 };

// How the game screen reaches the window.
enum class DrawingMethod : uint8_t { GpuSharp = 0, GpuSmooth = 1, CpuBilinear = 2, CpuNearest = 3 };

struct SnapshotRequest {
  uint64_t frame = 0;      // written after this frame has composed
  std::string path;        // PNG file (UTF-8 path)
};

// What the player chose in settings.ini or on the command line; an empty field
// leaves the game's own choice.
struct PlayerChoices {
  std::optional<bool> fullScreen;        // fullscreen = yes|no; --fullscreen, --window
  std::optional<ScaleMode> scaleMode;    // scale = fit|fill|stretch|unscaled|integer
  std::optional<DrawingMethod> drawingMethod;  // filter = bilinear|nearest|gpu|gpu-fast
  std::optional<std::string> saveFolder; // save-dir = DIR
};

struct Settings {
  // --- command line -------------------------------------------------------------
  bool headless = false;                 // --headless: no window, no sound device, virtual clock
  int64_t frameLimit = -1;               // --frames N: end normally after N frames; -1 none
  std::string snapshotPath;              // --snapshot FILE.png: W0 when the program ends
  std::vector<SnapshotRequest> snapshotsAt;  // --snapshot-at N:FILE.png
  bool showInfo = false;                 // --info: the licence notice only
  std::string inputScriptPath;           // --input FILE: scripted input (headless)
  std::string audioOutPath;              // --audio-out FILE.wav: the mixed sound as a 16-bit stereo WAV
  std::string recordInputPath;           // --record-input FILE: the player's input in the --input format
  std::optional<uint32_t> randomSeed;    // --seed N: the random generators' seed (else from the clock)
  std::vector<std::string> gameArguments;    // after "--": the script's arguments 1..8
  PlayerChoices commandLineChoices;      // --fullscreen, --window, --scale, --filter, --save-dir
  std::optional<Language> language;      // --lang ja|en: the engine's own texts (else the locale)

  // --- player's choices (settings.ini, then the command line) ---------------------
  // Applied over the user settings at start-up (app/player_settings.cpp).
  int8_t startFullScreen = -1;           // 1 enter full screen at the start, 0 stay windowed, -1 as the game does
  std::string saveFolderOverride;        // save files go here instead of the game's save folder

  // --- compiled configuration (tmbin\tmcfg.tbn) ----------------------------------
  // Read once at start-up, after the packs are mounted (app/configuration.cpp).
  int32_t screenWidth = 640;             // logical game screen (windows, presenter, range checks of
  int32_t screenHeight = 480;            //   script arguments); a file's 0 x 0 becomes the desktop size
  bool mainWindowVisible = true;         // main window shown at the first frame (windows)
  std::array<uint8_t, 4> imageExtensionOrder{1, 2, 3, 4};  // 1 .png 2 .bmp 3 .jpg 4 .gif (image look-up)
  std::array<uint8_t, 4> configurationReserved{};          // copied, not used
  std::array<uint8_t, 2> soundExtensionOrder{1, 2};        // 1 .ogg 2 .wav (sound look-up)
  bool framesOnOwnThread = false;        // run frames on a thread of their own (frame loop)
  bool debugMode = false;                // corner check of the executor, editor button of the error
                                         //   dialog; also a system variable
  bool soundEnabled = true;              // sound engine and sound commands
  bool resizableWindow = false;          // main window keeps its sizing border (windows)
  bool windowFrame = true;               // false: borderless popup main window (windows)
  std::string title = " ";               // Shift-JIS window title; a single space when empty (windows)
  int32_t textureWidth = 0;              // GPU presenter texture size: the power of two 256..4096 that
  int32_t textureHeight = 0;             //   holds the screen; computed from the screen size when 0

  // --- user settings (tmcfg.dat) -------------------------------------------------
  // Read first at start-up when the game folder holds the file; a slot with a value
  // outside its list leaves the default. Without the file every default stays.
  bool userSettingsFound = false;
  uint8_t movieMethod = 1;               // slot 0: 0 media control, 1 filter graph (movies; frame
                                         //   loop: when frames skip composing)
  uint8_t userSlot1 = 0;                 // slot 1: 0 or 1, stored, not used
  bool allowSse = true;                  // slot 2: vector pixel primitives, vector bilinear scaler,
                                         //   averaging of layer scaling, JPEG colour conversion
  bool allowSse2 = true;                 // slot 3: vector pixel primitives even when slot 2 forbids SSE
  int workerCap = 2;                     // slot 4: 0 -> 1 blend worker; else up to the core count, at most
                                         //   this (compositor, presenter)
  uint8_t displayModeOption = 0;         // slot 5: 0 or 1, display-mode switching in full screen (windows)
  bool keepDesktopResolution = false;    // slot 6: full screen keeps the desktop resolution (windows)
  ScaleMode scaleMode = ScaleMode::Fit;  // slot 7: 0..3 (windows, presenter)
  DrawingMethod drawingMethod = DrawingMethod::CpuBilinear;  // slot 8: 0..3 (presenter)
  bool reportTitleDoubleClick = false;   // slot 9: title-bar double-clicks go to the script (windows)
  uint32_t publishedUserValue = 0;       // slot 10: 0 or 1, published as a numeric system variable
  // Slot 13 (0 or 1) is read and then, like the rest of the presenter's options that
  // the file cannot change, set to fixed values whenever the file exists: option off,
  // sizes 32 and 21. The other forced options tune parts of a GPU presenter that this
  // engine's does not have.
  bool slot13Option = false;
  int32_t slot13SizeA = 0;
  int32_t slot13SizeB = 0;

  // --- built in, changed by script commands ---------------------------------------
  uint32_t framesPerSecond = 60;         // frame pacing
  bool frameSkip = true;                 // skip drawing after three late periods
  bool keepRunningWhileInactive = true;  // scripts keep running when the window loses focus
  int packScanDepth = 1;                 // "pac" folder depth of the pack scan
  // Engine switches 0..127, set by the switch command; all start as 1. Switch 1: the
  // layer-definition command reports a new image layer given neither an image file
  // nor a shared layer.
  std::array<uint8_t, 128> engineSwitches = [] {
    std::array<uint8_t, 128> all{};
    all.fill(1);
    return all;
  }();
};

}  // namespace tamsel
