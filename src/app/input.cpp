/*
 * Turns keyboard, mouse and joystick state into counters that tell how long a code has been down
 * or up. sampleInput finds the active window and gathers raw state into keyState, after injecting
 * any scripted events that are due. updateInput then steps the codes through the transition table,
 * which buildInputTransitionTable must have filled. Hiding the cursor comes after the stepping
 * because it reads the fresh counters, and a cursor change stays pending until applyCursorChange
 * hands it to the backend.
 */
#include "app/input.h"

#include <algorithm>
#include <cstdio>

#include "app/input_messages.h"
#include "app/runtime.h"
#include "display/windows.h"
#include "script/script_startup.h"

namespace tamsel {

// The codes stepKeyboard steps. Codes 1 to 7 are left out because stepMouse steps them, and 0
// because it stands for any key; listing one here would step it twice in a frame.
const uint8_t kSampledKeys[kSampledKeyCount] = {
    8,   9,   13,  16,  17,  18,  19,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40,  44,  45,  46,
    47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  65,  66,  67,  68,  69,  70,  71,  72,  73,
    74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  96,  97,  98,
    99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
    119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 144, 145, 160,
    161, 162, 163, 164, 165, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 226,
};

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kReleased = 0;
// The phase is 0 or 2 so that adding the down bit gives an index from 0 to 3 into the transitions.
constexpr uint8_t kHeld = 2;

void stayReleased(InputState& in, int code) { in.stateCounter[code] -= 1; }

// The counter is positive while a code is down and negative once it is up: three frames down and
// two up give 1, 2, 3, -1, -2. pressCounter rises only here, so holding a key adds nothing to it.
void press(InputState& in, int code) {
  in.stateCounter[code] = 1;
  in.phase[code] = kHeld;
  in.pressCounter[code] += 1;
}

void release(InputState& in, int code) {
  in.stateCounter[code] = -1;
  in.phase[code] = kReleased;
}

void stayHeld(InputState& in, int code) { in.stateCounter[code] += 1; }

// The order is fixed by the index phase + down: released and up, released and down, held and up,
// held and down.
constexpr InputTransition kTransitions[4] = {stayReleased, press, release, stayHeld};

// Scripted input of a headless run: the events of the frame about to run go to the
// backend as if a person had used the devices, and the window events they cause are
// handled at once so that this frame sees them.
void applyScriptedInput(Runtime& rt) {
  AppState& app = rt.app;
  // runFrame raises frameNumber as it starts, so the coming frame is one above it. Events of
  // earlier frames that are still waiting are taken too.
  const uint64_t frame = app.frameNumber + 1;
  bool injected = false;
  while (app.nextScriptedInput < app.scriptedInput.size() && app.scriptedInput[app.nextScriptedInput].frame <= frame) {
    const ScriptedInput& event = app.scriptedInput[app.nextScriptedInput++];
    // Answers do not go to the backend; they wait in a queue until a dialog takes one.
    if (event.kind == ScriptedInputKind::Answer || event.kind == ScriptedInputKind::AnswerText) {
      app.dialogAnswers.push_back({event.kind == ScriptedInputKind::AnswerText, event.code, event.text});
      continue;
    }
    InjectedInput input;
    switch (event.kind) {
      case ScriptedInputKind::Key:
        input.kind = InjectedInputKind::Key;
        input.code = event.code;
        input.down = event.down;
        break;
      case ScriptedInputKind::Button: {
        static const int codes[3] = {1, 2, 4};
        input.kind = InjectedInputKind::Button;
        input.code = codes[event.code];
        input.down = event.down;
        break;
      }
      case ScriptedInputKind::Mouse: {
        // Logical game-screen coordinates to the client area, as the player's
        // pointer would have them.
        const DisplayState& d = rt.display;
        const DisplayWindow& w = d.windows[0];
        int64_t x = event.x, y = event.y;
        // With a game 640 wide shown 1280 wide, x = 100 becomes 200 before the letterbox offset is
        // added. Multiplying first, in 64 bits, keeps the precision the division would lose.
        if (w.width > 0 && w.height > 0 && (d.presentWidth != w.width || d.presentHeight != w.height)) {
          x = x * d.presentWidth / w.width;
          y = y * d.presentHeight / w.height;
        }
        // Far beyond any screen, yet far from the limits of the backend's int
        // arithmetic (window positions are added to it).
        constexpr int64_t kPointerLimit = 1 << 24;
        input.kind = InjectedInputKind::Pointer;
        input.x = static_cast<int>(std::clamp<int64_t>(x + d.letterboxX, -kPointerLimit, kPointerLimit));
        input.y = static_cast<int>(std::clamp<int64_t>(y + d.letterboxY, -kPointerLimit, kPointerLimit));
        break;
      }
      case ScriptedInputKind::Wheel:
        input.kind = InjectedInputKind::Wheel;
        input.wheel = event.forward ? 120 : -120;
        break;
      case ScriptedInputKind::Close: input.kind = InjectedInputKind::Close; break;
      case ScriptedInputKind::Answer:
      case ScriptedInputKind::AnswerText: break;
    }
    if (!rt.platform.backend->input->injectInput(rt.platform, input)) {
      std::fprintf(stderr, "tamsel: --input is read only by headless runs; the rest of it is skipped\n");
      // Moving the index to the end keeps sampleInput from calling this again, so the message
      // appears once.
      app.nextScriptedInput = app.scriptedInput.size();
      return;
    }
    injected = true;
  }
  if (injected) handlePendingWindowEvents(rt);
}

void samplePointer(Runtime& rt, int index) {
  DisplayState& d = rt.display;
  DisplayWindow& w = d.windows[index];
  int cx = 0, cy = 0;
  if (!w.hasPlatformWindow || !rt.platform.backend->input->pointerInWindow(rt.platform, index, cx, cy)) {
    w.mouseX = 0;
    w.mouseY = 0;
    w.outside = true;
    w.farOutside = true;
    return;
  }
  // For window 0, farOutside is judged on the client area and outside on the game screen, so a
  // pointer on a letterbox bar is outside but not far outside. For other windows the two are made
  // equal at the end.
  w.farOutside = cx < 0 || cy < 0 || cx >= w.clientWidth || cy >= w.clientHeight;
  int64_t x = cx, y = cy;
  if (index == 0) clientToGameScreen(d, cx, cy, x, y);
  w.mouseX = static_cast<int32_t>(x);
  w.mouseY = static_cast<int32_t>(y);
  w.outside = x < 0 || y < 0 || x >= w.width || y >= w.height;
  if (index != 0) w.farOutside = w.outside;
}

void stepMouse(Runtime& rt) {
  InputState& in = rt.app.input;
  if (in.mousePolling) {
    const int active = rt.display.activeWindow;
    if (active >= 0 && rt.display.windows[active].farOutside) {
      // A hold that began inside goes on; a press that begins far outside is not seen.
      for (int code : {1, 2, 4, 5, 6, 7}) {
        if (in.stateCounter[code] <= 0) in.keyState[code] = 0;
      }
    } else if (active >= 0) {
      // Wheel turns and movement become codes 5, 6 and 7 and are stepped like buttons.
      // pointerMoved needs the kDown bit to count, since the loop below masks with it.
      if (in.wheelDelta > 0) in.keyState[5] = kDown;
      if (in.wheelDelta < 0) in.keyState[6] = kDown;
      in.keyState[7] = in.pointerMoved;
    }
    // This runs without an active window too: sampleInput has then cleared keyState, so held
    // buttons are released here.
    for (int code : {1, 2, 3, 4, 5, 6, 7}) stepInputCode(in, code, in.keyState[code] & kDown);
  }
  // Cleared even with polling off, so that old turns and movement do not show up when it is
  // switched on again.
  in.pointerMoved = 0;
  in.wheelDelta = 0;
}

void stepKeyboard(InputState& in) {
  if (!in.keyboardPolling) return;
  bool any = false;
  for (const uint8_t key : kSampledKeys) {
    const bool down = in.keyState[key] & kDown;
    any = any || down;
    stepInputCode(in, key, down);
  }
  // Code 0 is down while at least one sampled key is. A second key pressed during the first one's
  // hold is no new press of code 0.
  stepInputCode(in, 0, any);
}

void hideCursorWhileTyping(Runtime& rt) {
  InputState& in = rt.app.input;
  DisplayWindow& w = rt.display.windows[0];
  // The timer starts once, on a frame with a key down; further typing does not restart it.
  if (in.autoHide == 1 && w.hideTimerRunning == 0 && in.stateCounter[0] > 0) {
    w.hideTimerRunning = 1;
    w.hideTimerStart = platformNow(rt.platform);
  }
  if (w.hideTimerRunning == 1) {
    // With a start of 1000 and a delay of 500, the cursor is hidden on the first frame whose time
    // is above 1500.
    const uint32_t due = w.hideTimerStart + in.hideDelay;
    if (due < rt.app.pacing.frameTime && in.cursorVisible == 1) {
      in.pendingCursorChange = 2;
      in.cursorVisible = 0;
    }
    if (in.autoHide == 1) {
      const auto held = [&](int code) { return in.stateCounter[code] > 0; };
      const bool reveal = w.farOutside || rt.display.menuStripShown[0] || (held(7) && w.revealOnMove) ||
                          ((held(1) || held(2) || held(4)) && w.revealOnButton) ||
                          ((held(5) || held(6)) && w.revealOnWheel);
      // The timer stops even if the cursor was not hidden yet, so the next key starts the full
      // delay again. If the cursor was hidden just above, the show request replaces the hide
      // request.
      if (reveal) {
        w.hideTimerRunning = 0;
        showCursorLater(rt);
      }
    }
  }
  applyCursorChange(rt);
}

}  // namespace

void buildInputTransitionTable(Runtime& rt) {
  for (int i = 0; i < 4; ++i) rt.app.input.transitions[i] = kTransitions[i];
}

void stepInputCode(InputState& in, int code, bool down) {
  in.transitions[in.phase[code] + (down ? 1 : 0)](in, code);
}

int initJoysticks(Runtime& rt) {
  InputState& in = rt.app.input;
  const int slots = rt.platform.backend->input->joystickSlots(rt.platform);
  if (slots <= 0) {
    in.joystickCount = 0;
    in.joystickAvailable = false;
    return 0;
  }
  // The cap bounds the range of codes pollJoysticks writes, as each joystick takes its own block
  // of them.
  in.joystickCount = slots < kMaxJoysticks ? slots : kMaxJoysticks;
  in.joystickAvailable = true;
  return 1;
}

void pollJoysticks(Runtime& rt) {
  InputState& in = rt.app.input;
  if (!in.joystickAvailable || in.joystickCount <= 0) return;
  // The centre itself matches neither comparison, and there is no dead zone: a y of 0x7FFE already
  // sets the first direction. Opposite directions can never be down together.
  constexpr uint32_t kCentre = 0x7FFF;
  for (int j = 0; j < in.joystickCount; ++j) {
    // A slot without a joystick reads as centred with nothing held, so its codes
    // count as released.
    JoystickSample s;
    rt.platform.backend->input->readJoystick(rt.platform, j, s);
    const int base = kJoystickCodeBase + kJoystickCodesEach * j;
    in.keyState[base + 0] = s.y < kCentre ? kDown : 0;
    in.keyState[base + 1] = s.y > kCentre ? kDown : 0;
    in.keyState[base + 2] = s.x < kCentre ? kDown : 0;
    in.keyState[base + 3] = s.x > kCentre ? kDown : 0;
    // Buttons 0 to 31 take the offsets 4 to 35, after the four directions.
    for (int b = 0; b < 32; ++b) in.keyState[base + 4 + b] = (s.buttons & (1u << b)) ? kDown : 0;
    for (int k = 0; k < kJoystickCodesEach; ++k) stepInputCode(in, base + k, in.keyState[base + k] & kDown);
  }
}

void sampleInput(Runtime& rt) {
  if (rt.app.nextScriptedInput < rt.app.scriptedInput.size()) applyScriptedInput(rt);
  DisplayState& d = rt.display;
  InputState& in = rt.app.input;
  d.activeWindow = -1;
  // If several windows are marked active, the lowest index wins.
  for (int i = 0; i < kWindowCount; ++i) {
    if (d.windows[i].active) {
      d.activeWindow = i;
      break;
    }
  }
  // Without an active window all codes read as up, and presses noted since the last sample are
  // dropped. The pointer positions keep their last values.
  if (d.activeWindow < 0) {
    in.keyState.fill(0);
    in.pressedSinceSample.fill(0);
    return;
  }
  uint8_t keys[256];
  rt.platform.backend->input->readKeyboard(rt.platform, keys);
  // A key pressed and let go between two samples reads as up by now; the noted press still gives
  // it one sample as down.
  for (int i = 0; i < 256; ++i) in.keyState[i] = keys[i] | in.pressedSinceSample[i];
  in.pressedSinceSample.fill(0);
  for (int i = 0; i < kWindowCount; ++i) samplePointer(rt, i);
}

void updateInput(Runtime& rt) {
  InputState& in = rt.app.input;
  stepMouse(rt);
  stepKeyboard(in);
  if (in.joystickPolling) pollJoysticks(rt);
  hideCursorWhileTyping(rt);
  for (int i = 0; i < kWindowCount; ++i) {
    DisplayWindow& w = rt.display.windows[i];
    if (w.hasPlatformWindow &&
        rt.platform.backend->video->windowShowState(rt.platform, i) == WindowShowState::Minimized) {
      // The codes were already stepped, so this takes effect when the next sampleInput looks for
      // the active window.
      w.active = 0;
    }
  }
  syncPause(rt);
}

// Does nothing when the cursor already counts as shown. Only the latest request before
// applyCursorChange reaches the backend.
void showCursorLater(Runtime& rt) {
  InputState& in = rt.app.input;
  if (in.cursorVisible == 0) {
    rt.display.windows[0].hideTimerRunning = 0;
    in.pendingCursorChange = 1;
    in.cursorVisible = 1;
  }
}

void hideCursorLater(Runtime& rt) {
  InputState& in = rt.app.input;
  if (in.cursorVisible == 1) {
    in.pendingCursorChange = 2;
    in.cursorVisible = 0;
  }
}

void applyCursorChange(Runtime& rt) {
  InputState& in = rt.app.input;
  if (in.pendingCursorChange == 1) rt.platform.backend->input->showCursor(rt.platform, true);
  if (in.pendingCursorChange == 2) rt.platform.backend->input->showCursor(rt.platform, false);
  in.pendingCursorChange = 0;
}

}  // namespace tamsel
