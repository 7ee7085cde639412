#pragma once
// The application frame's share of the runtime: command-line arguments, paths, the
// stop and running flags, frame pacing and the frame-rate counters.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/input_record.h"
#include "app/input_script.h"
#include "app/input_state.h"
#include "platform/instance_lock.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "shared/engine_texts.h"

namespace tamsel {

// Where the compiled files come from this run.
enum class CompiledSource : uint8_t { None, Packs, Loose, CompilerLink };

struct FramePacing {
  uint32_t frameClock = 0;      // when the current frame period began (ms)
  uint32_t frameTime = 0;       // time of the current frame after pacing
  uint32_t fraction = 0;        // 16-bit fraction of the 16.16 period accumulator
  uint32_t lastPeriod = 0;      // whole milliseconds of the last period
  uint32_t counterStart = 0;    // frame time of the last frame-rate sample
  uint32_t framesCounted = 0;   // frames and draws since that sample
  uint32_t drawsCounted = 0;
  uint32_t framesPerSecond = 0; // published by the last sample
  uint32_t drawsPerSecond = 0;
};

// An answer given ahead to the next dialog of its kind (scripted input).
struct DialogAnswer {
  bool isText = false;
  int button = 0;        // question boxes: 1-based position of the button
  std::string textUtf8;  // text-input dialogs
};

// Requests the frame makes of the main loop, handled when it pumps messages.
enum class AppMessage : uint8_t { CloseMainWindow, Quit };

struct AppState {
  // arguments[0] is the program, 1..8 the script's arguments ("" where none).
  int argumentCount = 0;
  std::string arguments[9];

  std::string executablePath;      // UTF-8 host path of the running program
  std::string instanceName;        // names the per-game lock
  std::string gameFolder;          // UTF-8 host path, no trailing slash
  std::string gameFile;            // a pack or bundle named in place of the folder (its folder is gameFolder)
  // Where loose files are found and made (the current directory after start-up):
  // the game folder, or the folder inside it that the compiler chose. Same form.
  std::string workFolder;
  std::string applicationDataFolder;
  std::string documentsFolder;
  bool gameFolderWritable = true;  // start-up probe; system variable 9

  volatile bool stop = false;      // every loop checks it
  bool running = true;             // cleared when the main loop must end
  bool framesSuspended = false;    // while the quit question is open
  uint64_t taskPassCounter = 0;
  int anotherPassRequest = 0;
  bool skipDrawing = false;
  bool quitRequested = false;      // requestQuit has asked the main window to close
  bool frameLimitReached = false;  // --frames ended the run
  bool snapshotFailed = false;     // a --snapshot or --snapshot-at file could not be written
  bool restartOnExit = false;
  int exitCode = 0;
  bool noGame = false;             // the folder holds neither compiled files nor a compiler
  bool startFailed = false;        // start-up ended with a failure (exit status 70)
  bool fatalErrorSeen = false;     // a fatal message ended the run (exit status 70)
  uint64_t frameNumber = 0;        // frames run so far (the first runFrame is frame 1)
  bool firstFrameDone = false;

  uint8_t osCode = 255;
  DesktopInfo desktop;
  Language language = Language::Japanese;  // of the engine's own texts (--lang, else the locale)
  int processorCount = 1;
  int workerCount = 1;
  CompiledSource compiledSource = CompiledSource::None;
  LocalTime startTime;             // local date and time at start-up

  FramePacing pacing;
  InputState input;
  std::deque<AppMessage> messages;
  std::vector<ScriptedInput> scriptedInput;  // --input events, ordered by frame
  size_t nextScriptedInput = 0;
  InputRecording inputRecording;             // --record-input
  std::deque<DialogAnswer> dialogAnswers;   // from scripted input, oldest first
  InstanceLock gameLock;
};

}  // namespace tamsel
