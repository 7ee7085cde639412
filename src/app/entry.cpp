#include "app/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/command_line.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"
#include "resource/builtin_texts.h"
#include "resource/pack_mount.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

constexpr const char* kStartUpLockName = "tamsel1.lock";
constexpr int kStartUpLockWaitMs = 5000;

// Another copy of the engine may be between its start and its instance check; wait
// for it rather than give up, so that two games started together both run.
bool takeStartUpLock(InstanceLock& lock) {
  for (int waited = 0; waited < kStartUpLockWaitMs; waited += 10) {
    if (tryTakeLock(kStartUpLockName, lock)) return true;
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

std::string gameLockName(const std::string& gameFolder) {
  char name[64];
  std::snprintf(name, sizeof name, "tamsel-game-%08x.lock", crc32(gameFolder));
  return name;
}

void buildPaths(Runtime& rt) {
  AppState& app = rt.app;
  app.executablePath = executablePath();
  app.instanceName = app.gameFolder;
  for (char& c : app.instanceName) {
    if (c == '/') c = ':';
  }
  app.applicationDataFolder = applicationDataFolder();
  app.documentsFolder = documentsFolder();
}

int exitStatusOf(const Runtime& rt) {
  if (rt.app.fatalErrorSeen || rt.app.startFailed) return kExitFatalError;
  if (rt.app.noGame) return kExitNoGame;
  if (rt.app.snapshotFailed || rt.sound.audioOutFailed) return kExitCannotCreate;
  if (rt.app.frameLimitReached) return kExitOk;
  return rt.app.exitCode & 0xFF;
}

void restart(const Runtime& rt) {
  if (rt.settings.headless) {
    std::fprintf(stderr, "tamsel: the game asked for a restart; headless runs end instead\n");
    return;
  }
  startDetached({rt.app.executablePath.empty() ? "tamsel" : rt.app.executablePath, rt.app.gameFolder});
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
  CommandLine commandLine;
  std::string error;
  if (!parseCommandLine(argc, argv, commandLine, error)) {
    std::fprintf(stderr, "tamsel: %s\n%s", error.c_str(), usageText());
    return kExitUsage;
  }
  if (commandLine.showHelp) {
    std::fputs(usageText(), stdout);
    return kExitOk;
  }
  if (commandLine.showVersion) {
    std::printf("tamsel %s\n", TAMSEL_VERSION);
    return kExitOk;
  }
  // A pack or a bundle named in place of a game folder is that game; its folder is
  // the game folder.
  std::string gameFile;
  if (isRegularFile(commandLine.gameFolder)) {
    gameFile = canonicalPath(commandLine.gameFolder);
    const size_t slash = gameFile.find_last_of('/');
    commandLine.gameFolder = slash == 0 ? "/" : gameFile.substr(0, slash);
  }
  if (!isReadableDirectory(commandLine.gameFolder)) {
    std::fprintf(stderr, "tamsel: cannot open the game folder '%s': %s\n", commandLine.gameFolder.c_str(),
                 isDirectory(commandLine.gameFolder) ? "permission denied" : "no such folder");
    return kExitNoGame;
  }
  std::vector<ScriptedInput> scriptedInput;
  if (!commandLine.settings.inputScriptPath.empty() &&
      !loadInputScript(commandLine.settings.inputScriptPath, scriptedInput, error)) {
    std::fprintf(stderr, "tamsel: --input %s\n", error.c_str());
    return kExitUsage;
  }

  InstanceLock startUpLock;
  if (!takeStartUpLock(startUpLock)) {
    std::fprintf(stderr, "tamsel: another copy of the engine is still starting; try again\n");
    return kExitOk;
  }

  const Language language = commandLine.settings.language.value_or(
      languageFromLocale(environmentValue("LC_ALL").c_str(), environmentValue("LC_MESSAGES").c_str(),
                         environmentValue("LANG").c_str()));
  const PlatformBackend& backend = commandLine.settings.headless ? headlessBackend() : sdlBackend();
  std::unique_ptr<Runtime> rt = createRuntime(backend, commandLine.gameFolder, error);
  if (!rt) {
    releaseLock(startUpLock);
    if (commandLine.settings.showInfo) {
      // Without a desktop the notice has no window to go to; the terminal takes it.
      std::fputs(licenceNoticeUtf8(language).c_str(), stdout);
      return kExitOk;
    }
    std::fprintf(stderr, "tamsel: no display to open a window on (%s); run with --headless\n", error.c_str());
    return kExitNoDisplay;
  }
  rt->app.gameFile = gameFile;
  rt->app.language = language;
  rt->settings.headless = commandLine.settings.headless;
  rt->settings.frameLimit = commandLine.settings.frameLimit;
  rt->settings.snapshotPath = commandLine.settings.snapshotPath;
  rt->settings.snapshotsAt = commandLine.settings.snapshotsAt;
  rt->settings.inputScriptPath = commandLine.settings.inputScriptPath;
  rt->settings.audioOutPath = commandLine.settings.audioOutPath;
  rt->settings.gameArguments = commandLine.settings.gameArguments;
  rt->settings.showInfo = commandLine.settings.showInfo;
  rt->settings.commandLineChoices = commandLine.settings.commandLineChoices;
  rt->settings.recordInputPath = commandLine.settings.recordInputPath;
  rt->settings.randomSeed = commandLine.settings.randomSeed;
  rt->app.scriptedInput = std::move(scriptedInput);
  buildPaths(*rt);

  if (!tryTakeLock(gameLockName(rt->app.gameFolder), rt->app.gameLock)) {
    releaseLock(startUpLock);
    std::fprintf(stderr, "tamsel: %s is already running\n", rt->app.gameFolder.c_str());
    return kExitOk;
  }
  releaseLock(startUpLock);
  // Snapshot files named on the command line are relative to where the program was
  // started, not to the game folder it moves into.
  const std::string startFolder = canonicalPath(".");
  auto fromStartFolder = [&](std::string& path) {
    if (!path.empty() && path[0] != '/' && !startFolder.empty()) path = startFolder + "/" + path;
  };
  fromStartFolder(rt->settings.snapshotPath);
  fromStartFolder(rt->settings.audioOutPath);
  for (SnapshotRequest& request : rt->settings.snapshotsAt) fromStartFolder(request.path);
  if (rt->settings.commandLineChoices.saveFolder) fromStartFolder(*rt->settings.commandLineChoices.saveFolder);
  fromStartFolder(rt->settings.recordInputPath);
  if (!rt->settings.recordInputPath.empty()) {
    // A recording is only worth having when it can be replayed with the same random
    // numbers: without --seed one is chosen and written into it.
    if (!rt->settings.randomSeed) rt->settings.randomSeed = static_cast<uint32_t>(std::time(nullptr));
    if (!startInputRecording(rt->app.inputRecording, rt->settings.recordInputPath, *rt->settings.randomSeed)) {
      std::fprintf(stderr, "tamsel: cannot write --record-input %s: %s\n", rt->settings.recordInputPath.c_str(),
                   std::strerror(errno));
      releaseLock(rt->app.gameLock);
      return kExitCannotCreate;
    }
  }
  changeDirectory(rt->app.gameFolder);

  detectAppendedPacks(*rt);
  // Screen-saver builds do not exist on this platform, so there is no screen-saver
  // command line to dispatch here.

  if (startUp(*rt) == 0) runMainLoop(*rt);
  shutDown(*rt);
  stopInputRecording(rt->app.inputRecording);
  releaseLock(rt->app.gameLock);

  const int status = exitStatusOf(*rt);
  if (rt->app.restartOnExit) restart(*rt);
  return status;
}

}  // namespace tamsel
