/*
 * Carries out the player's own key commands: screenshot, full screen, window scale, mute and quit.
 * The handler tests the combinations in turn and returns true for one it has acted on, so that the
 * window-event code stops there and does not store it as the last key pressed.
 */
#include "app/player_keys.h"

#include <cstdio>

#include "app/dialogs.h"
#include "app/frame.h"
#include "app/runtime.h"
#include "display/player_notice.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "sound/mixer.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

constexpr int kVkF11 = 122;
constexpr int kVkF12 = 123;

// The game's name as its folder (or the pack named in its place) gives it.
std::string gameName(const Runtime& rt) {
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
  // taken. "games/demo.dat" becomes "demo"; a leading dot is not taken for an extension, and an
  // empty result becomes "game".
  const std::string& path = rt.app.gameFile.empty() ? rt.app.gameFolder : rt.app.gameFile;
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "game" : name;
}

void askToQuit(Runtime& rt) {
  MessageBoxRequest request;
  request.titleUtf8 = "tamsel";
  const Language language = rt.app.language;
  request.textUtf8 = engineText(EngineText::PlayerQuitQuestion, language);
  request.icon = MessageBoxIcon::Question;
  request.buttons = {{1, engineText(EngineText::ButtonYes, language), false, false},
                     {2, engineText(EngineText::ButtonNo, language), true, true}};
  request.ownerWindow = 0;
  // Only the answer 1, the Yes button, quits; with any other result the game goes on.
  if (askQuestion(rt, request) == 1) requestQuit(rt);
}

}  // namespace

// Returns the path written, or an empty string on failure, which the key handler uses to choose
// its notice.
std::string takeScreenshot(Runtime& rt) {
  const std::string folder = picturesFolder() + "/tamsel";
  if (!makeDirectories(folder)) {
    std::fprintf(stderr, "tamsel: no screenshot: the folder %s cannot be made\n", folder.c_str());
    return "";
  }
  const LocalTime t = localTimeNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const std::string stem = folder + "/" + gameName(rt) + "-" + stamp;
  std::string path = stem + ".png";
  // The time stamp is only exact to the second, so a second shot within it gets "-2", the next
  // "-3".
  for (int n = 2; fileSize(path) >= 0 && n < 100; ++n) path = stem + "-" + std::to_string(n) + ".png";
  std::string problem;
  if (!writeSnapshot(rt, path, problem)) {
    std::fprintf(stderr, "tamsel: no screenshot written to %s: %s\n", path.c_str(), problem.c_str());
    return "";
  }
  std::fprintf(stderr, "tamsel: screenshot %s\n", path.c_str());
  return path;
}

bool handlePlayerKey(Runtime& rt, int vk, bool alt, bool ctrl) {
  // Letter and digit keys have their upper-case ASCII values as virtual-key codes, hence the
  // comparison with characters.
  if (vk == kVkF12 || (alt && vk == 'S')) {
    const EngineText notice = takeScreenshot(rt).empty() ? EngineText::ScreenshotFailed : EngineText::ScreenshotSaved;
    showPlayerNotice(rt, engineText(notice, rt.app.language));
    return true;
  }
  if (vk == kVkF11 && !alt && !ctrl) {
    toggleFullScreen(rt);
    return true;
  }
  if (alt && !ctrl && vk >= '1' && vk <= '4') {
    // The digit's distance from '0' is the scale: Alt+3 passes 3.
    setWindowScale(rt, vk - '0');
    return true;
  }
  if (ctrl && !alt && vk == 'M') {
    const bool muted = toggleMixerMute(rt.sound.mixer);
    std::fprintf(stderr, "tamsel: sound %s\n", muted ? "muted" : "on");
    showPlayerNotice(rt, engineText(muted ? EngineText::SoundOff : EngineText::SoundOn, rt.app.language));
    return true;
  }
  if (ctrl && !alt && vk == 'Q') {
    askToQuit(rt);
    return true;
  }
  return false;
}

}  // namespace tamsel
