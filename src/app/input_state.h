#pragma once
// Per-frame input: the state of every input code, the latches the window events
// fill between frames, the polling switches, joysticks, cursor hiding and dropped
// files.
//
// Input codes (0..1023):
//   0            any key: down while one of the sampled keyboard keys is down
//   1, 2, 4      left, right, middle mouse button
//   3            the break key, stepped with the mouse codes
//   5, 6         wheel turned forward / backward since the last frame; also the
//                first / second extra mouse button held
//   7            the pointer moved over an engine window since the last frame
//   8..255       keyboard keys by virtual-key code (only the sampled keys step)
//   384 + 36j + k  joystick j (0..15): k = 0 up, 1 down, 2 left, 3 right, 4..35 buttons 0..31
//   1023         stands for "no input" where a message input is unset

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct TreeNode;

constexpr int kInputCodeCount = 1024;
constexpr int kJoystickCodeBase = 384;
constexpr int kJoystickCodesEach = 36;
constexpr int kMaxJoysticks = 16;
constexpr int kMaxDroppedFiles = 65536;
constexpr int kDroppedNameBytes = 260;

struct InputState;
using InputTransition = void (*)(InputState&, int code);

struct InputState {
  // Per input code. keyState bit 7 = down in this frame's sample; phase 0 released,
  // 2 held; stateCounter 0 until first stepped, n >= 1 the n-th frame held, -1 the
  // frame of the release (or the first frame of a key never pressed), then -2, -3...;
  // pressCounter = presses since start. Scripts read and may overwrite both counters.
  std::array<uint8_t, kInputCodeCount> keyState{};
  std::array<uint8_t, kInputCodeCount> phase{};
  std::array<int64_t, kInputCodeCount> stateCounter{};
  std::array<int64_t, kInputCodeCount> pressCounter{};
  // Indexed by phase + down bit: 0 released/up, 1 released/down, 2 held/up, 3 held/down.
  std::array<InputTransition, 4> transitions{};

  // Latches written by the window events, read and cleared by updateInput.
  int16_t wheelDelta = 0;       // the last wheel turn (no summing); +120 forward
  uint8_t pointerMoved = 0;     // 0x80 after a pointer movement
  int32_t lastKeyCode = 0;      // the last key pressed outside the Alt combinations
  int32_t lastMouseButton = 0;  // 1 left, 2 right, 4 middle
  int64_t lastMenuCommand = 0;  // the last menu command id (30001: the window-size reset)
  // Keys and mouse buttons pressed since the last sample, by virtual-key code: a tap
  // that is over before the next sample still reads as down in it.
  std::array<uint8_t, 256> pressedSinceSample{};

  // Polling switches (the script's system settings).
  uint8_t keyboardPolling = 1;
  uint8_t joystickPolling = 0;
  uint8_t mousePolling = 1;
  bool joystickAvailable = false;  // initJoysticks found joystick support
  int joystickCount = 0;

  // Cursor hiding during keyboard play.
  uint8_t cursorVisible = 1;
  uint8_t autoHide = 1;
  uint32_t hideDelay = 2500;        // ms after the first held key
  uint8_t pendingCursorChange = 0;  // 0 none, 1 show, 2 hide

  // The drag area: a left press on a non-black pixel of this layer moves the window
  // (set by the script; cleared when the layer goes away).
  TreeNode* dragLayer = nullptr;

  // The files of the last drop (Shift-JIS names of at most 260 bytes).
  std::vector<std::string> droppedFiles;
  std::vector<std::string> dropInProgress;  // names of a drop still arriving
};

}  // namespace tamsel
