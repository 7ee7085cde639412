#include <cstdio>
#include <thread>

#include "app/configuration.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/lifecycle.h"
#include "app/player_settings.h"
#include "app/runtime.h"
#include "commands/commands_startup.h"
#include "devsupport/compiler_link.h"
#include "display/windows.h"
#include "graphics/glyphs.h"
#include "graphics/graphics_startup.h"
#include "media/media_startup.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_encoding.h"
#include "resource/builtin_texts.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/loose_files.h"
#include "resource/pack_mount.h"
#include "script/script_startup.h"
#include "shared/sjis.h"
#include "sound/sound_startup.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

// The operating-system code scripts read: 255 is "none of the listed Windows
// versions", which is the honest answer on this platform.
constexpr uint8_t kOsCode = 255;

constexpr int kMaxScreenWidth = 8192;

void copyArguments(Runtime& rt) {
  AppState& app = rt.app;
  app.arguments[0] = utf8ToCp932(app.executablePath);
  const auto& given = rt.settings.gameArguments;
  app.argumentCount = static_cast<int>(given.size() < 8 ? given.size() : 8);
  for (int i = 1; i <= 8; ++i) {
    app.arguments[i] = i <= app.argumentCount ? utf8ToCp932(given[i - 1]) : std::string();
  }
}

void takeMachineFacts(Runtime& rt) {
  AppState& app = rt.app;
  app.osCode = kOsCode;
  const unsigned cores = std::thread::hardware_concurrency();
  app.processorCount = cores > 0 ? static_cast<int>(cores) : 1;
  const int cap = rt.settings.workerCap > 0 ? rt.settings.workerCap : 1;
  app.workerCount = app.processorCount < cap ? app.processorCount : cap;
  app.desktop = rt.platform.backend->video->desktopInfo(rt.platform);
}

// "/tmcfg": the settings program, when the game ships one for this platform.
void startSettingsProgram(Runtime& rt) {
  for (const char* name : {"エンジン設定", "エンジン設定.exe"}) {
    const std::string path = findLoosePath(rt, utf8ToCp932(name));
    if (!path.empty() && startDetached({path, "/tmcfg"})) return;
  }
  showPlainMessage(rt, "", engineText(EngineText::SettingsProgramMissing, rt.app.language));
}

// Where the compiled files come from: packs, the compiler, or loose files.
int chooseCompiledSource(Runtime& rt) {
  if (rt.resource.packs.compiledFilesInPacks) {
    rt.app.compiledSource = CompiledSource::Packs;
    return 0;
  }
  if (!findCompilerProgram(rt).empty()) {
    if (runCompilerLink(rt) != 0) return -1;
    rt.app.compiledSource = CompiledSource::CompilerLink;
    return 0;
  }
  FileImage probe;
  if (lookUpLooseFile(rt, probe, "tmbin\\tmcfg.tbn", false) == 1) {
    rt.app.compiledSource = CompiledSource::Loose;
    return 0;
  }
  // Neither a game nor its compiler: the engine has nothing to run but its notice.
  std::fprintf(stderr,
               "tamsel: %s holds no game; looked for tmbin/tmcfg.tbn, for a *.tpf pack holding it, "
               "and for a compiler at system/VUVor/VUVor\n",
               rt.app.gameFolder.c_str());
  reportPlain(rt, kLicenceNoticeCode, false);
  rt.app.noGame = true;
  return -1;
}

void computeMainClientSize(Runtime& rt, int& result) {
  DisplayWindow& window = rt.display.windows[0];
  int width = rt.settings.screenWidth;
  int height = rt.settings.screenHeight;
  if (width == 0 && height == 0) {
    width = rt.app.desktop.width;
    height = rt.app.desktop.height;
  }
  window.width = width;
  window.height = height;
  if (width > rt.app.desktop.width || height > rt.app.desktop.height) {
    width = rt.app.desktop.width / 2;
    height = rt.app.desktop.height / 2;
  }
  window.clientWidth = width;
  window.clientHeight = height;
  if (width > kMaxScreenWidth) {
    showPlainMessage(rt, "", formatText(engineText(EngineText::ImageTooLarge, rt.app.language), {width, height}));
    reportPlain(rt, kOutOfMemoryCode, true);
    result = -1;
  }
}

void recordStartTime(Runtime& rt) { rt.app.startTime = localTimeNow(); }

}  // namespace

namespace {

int runStartUpSteps(Runtime& rt) {
  copyArguments(rt);
  readUserSettings(rt);
  applyPlayerSettings(rt, playerSettingsPath(rt));
  bindPrimitives(rt);
  takeMachineFacts(rt);
  // The refusal of very old Windows versions (OS codes 1..19) cannot apply here.

  buildNamePermutation(rt);
  buildScriptBodyKey(rt);

  const std::string& first = rt.app.arguments[1];
  if (equalsIgnoreAsciiCase(first, "/tmcfg")) {
    startSettingsProgram(rt);
    return -1;
  }
  if (rt.settings.showInfo || equalsIgnoreAsciiCase(first, "/info")) {
    rt.errors.dialogTitle = "License Information";
    if (platformHasDisplay(rt.platform)) reportPlain(rt, kLicenceNoticeCode, false);
    else std::fputs(licenceNoticeUtf8(rt.app.language).c_str(), stdout);
    return -1;
  }

  if (mountPacks(rt) != 0) return -1;
  if (chooseCompiledSource(rt) != 0) return -1;

  buildBlendTables(rt);
  registerEvaluatorTables(rt);
  buildInputTransitionTable(rt);
  registerSoundTables(rt);
  buildFontList(rt);
  seedScriptRandom(rt);
  seedPixelRandom(rt);

  rt.app.gameFolderWritable = probeWritable(rt.app.gameFolder, "ini");

  if (readCompiledConfiguration(rt) != 0) return -1;

  int result = 0;
  computeMainClientSize(rt, result);
  if (result != 0) return -1;
  if (createMainWindow(rt) != 0) return -1;

  if (buildLayerTree(rt) != 0) return -1;
  if (buildTaskTree(rt) != 0) return -1;
  if (rt.settings.soundEnabled) openSoundDevice(rt);
  startMedia(rt);
  initJoysticks(rt);

  recordStartTime(rt);

  if (startScript(rt) != 0) {
    requestQuit(rt);
    return 1;
  }

  startBlendWorkers(rt);
  startSoundThread(rt);
  // Frames always run on the main thread here: the window system wants its windows
  // drawn by the thread that owns them, so the own-thread setting is read but not used.

  startFrameClock(rt);
  startScriptTimers(rt, platformNow(rt.platform));

  if (startPresenter(rt) != 0) {
    rt.app.stop = true;
    return -1;
  }
  if (rt.settings.startFullScreen == 1) enterFullScreen(rt);
  return 0;
}

}  // namespace

int startUp(Runtime& rt) {
  const int result = runStartUpSteps(rt);
  // /info, /tmcfg, a folder without a game and the player closing the program while
  // its compiler works end the start by design; anything
  // else that ends it is a failure the exit status must tell.
  const bool byDesign = rt.settings.showInfo || rt.app.noGame || rt.devsupport.closedWhileCompiling ||
                        equalsIgnoreAsciiCase(rt.app.arguments[1], "/info") ||
                        equalsIgnoreAsciiCase(rt.app.arguments[1], "/tmcfg");
  if (result != 0 && !byDesign) rt.app.startFailed = true;
  return result;
}

}  // namespace tamsel
