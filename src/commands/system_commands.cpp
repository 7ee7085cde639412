/*
 * Script commands here change engine settings in place: switches, frame rate, input polling and
 * timers, plus a registry query that has nothing to read. Optional arguments go through
 * presentInteger, so an absent one leaves its setting as it was. Values applied before a later
 * argument fails are not taken back.
 */
#include "commands/system_commands.h"

#include <cstdint>
#include <string>

#include "app/frame.h"
#include "app/runtime.h"
#include "commands/arguments.h"
#include "display/windows.h"
#include "shared/command_ids.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr int kFirstSwitchArgument = 2;
constexpr int kLastSwitchArgument = 101;
constexpr int kFirstTimerArgument = 2;

// Each root ends in a backslash, so only a complete root name matches: "HKEY_USERSX\a" is not
// known.
const char* const kRegistryRoots[] = {
    "HKEY_CLASSES_ROOT\\", "HKEY_CURRENT_USER\\",  "HKEY_LOCAL_MACHINE\\", "HKEY_USERS\\",
    "HKEY_PERFORMANCE_DATA\\", "HKEY_CURRENT_CONFIG\\", "HKEY_DYN_DATA\\",
};

void setMousePolling(Runtime& rt, uint8_t value) {
  InputState& in = rt.app.input;
  // Only a change between 1 and 0 touches the cursor. Repeating a value, or going from 1 to 2,
  // just stores it.
  const uint8_t before = in.mousePolling;
  in.mousePolling = value;
  // The request is made whatever the cursor shows now; the input step applies it.
  if (before == 1 && value == 0) {
    in.pendingCursorChange = 2;
    in.cursorVisible = 0;
  } else if (before == 0 && value == 1) {
    in.pendingCursorChange = 1;
    in.cursorVisible = 1;
  }
}

void setTimerRunning(Runtime& rt, ScriptTimer& timer, bool running) {
  // Stopping a stopped timer again must not move `stoppedAt`, or part of the pause would count as
  // running time.
  if (timer.running == running) return;
  const uint32_t now = platformNow(rt.platform);
  // Moves the base forward by the length of the pause. With base 1000, stopped at 5000 and resumed
  // at 8000, the base becomes 4000, so the time since it is still 4000.
  if (running) timer.base += now - timer.stoppedAt;
  else timer.stoppedAt = now;
  timer.running = running;
}

}  // namespace

int commandSwitchSet(Runtime& rt) {
  if (readArguments(rt, kCommandSwitchSet) != 0) return -1;
  for (int d = kFirstSwitchArgument; d <= kLastSwitchArgument; ++d) {
    int64_t value;
    if (presentInteger(rt, d, value)) rt.settings.engineSwitches[d - 1] = static_cast<uint8_t>(value);
    if (rt.app.stop) return -1;
  }
  return 0;
}

int commandFpsSet(Runtime& rt) {
  if (readArguments(rt, kCommandFpsSet) != 0) return -1;
  int64_t value;
  // Zero and negative rates are ignored, and 5000 is stored as 1000.
  if (presentInteger(rt, 0, value) && value > 0) {
    rt.settings.framesPerSecond = static_cast<uint32_t>(std::min<int64_t>(value, 1000));
    // The clock restarts after the new rate is stored, and the counts return to 0 so frames paced
    // at the old rate are not mixed in.
    startFrameClock(rt);
    rt.app.pacing.framesCounted = 0;
    rt.app.pacing.drawsCounted = 0;
  }
  if (presentInteger(rt, 1, value)) rt.settings.frameSkip = value != 0;
  return rt.app.stop ? -1 : 0;
}

int commandSysSet(Runtime& rt) {
  if (readArguments(rt, kCommandSysSet) != 0) return -1;
  InputState& in = rt.app.input;
  int64_t value;
  if (presentInteger(rt, 0, value)) in.keyboardPolling = static_cast<uint8_t>(value);
  if (presentInteger(rt, 1, value)) in.joystickPolling = static_cast<uint8_t>(value);
  if (presentInteger(rt, 2, value)) setMousePolling(rt, static_cast<uint8_t>(value));
  return rt.app.stop ? -1 : 0;
}

int commandTimerSet(Runtime& rt) {
  if (readArguments(rt, kCommandTimerSet) != 0) return -1;
  int64_t value;
  if (presentInteger(rt, 0, value)) blockScreenSaver(rt, value != 0);
  // Taken only while the first window is active; otherwise the argument has no effect.
  if (presentInteger(rt, 1, value) && rt.display.windows[0].active) rt.settings.keepRunningWhileInactive = value != 0;
  for (int i = 0; i < kScriptTimerCount; ++i) {
    if (presentInteger(rt, kFirstTimerArgument + i, value)) {
      setTimerRunning(rt, rt.script.executor.timers[i], value != 0);
    }
  }
  return rt.app.stop ? -1 : 0;
}

int commandRegGet(Runtime& rt) {
  if (readArguments(rt, kCommandRegGet) != 0) return -1;
  std::string key(argumentText(rt, 0));
  // Done before the comparison, so "HKEY_USERS/a" is recognised too. The comparison itself
  // respects case.
  slashesToBackslashes(key);
  bool known = false;
  for (const char* root : kRegistryRoots) known = known || key.rfind(root, 0) == 0;
  if (!known || !hasArgument(rt, 2)) return 0;
  const VariableRef target = argumentReference(rt, 2);
  if (rt.app.stop) return -1;
  // Nothing can be read: the answer for an unreadable key.
  storeResultEmpty(rt, target);
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
