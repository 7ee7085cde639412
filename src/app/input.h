#pragma once
// Per-frame input: the snapshot the main loop takes before each frame, the input
// step of a frame, and the cursor requests.

#include <cstdint>

namespace tamsel {

struct Runtime;
struct InputState;

// The keyboard keys whose states are stepped each frame, in polling order.
constexpr int kSampledKeyCount = 117;
extern const uint8_t kSampledKeys[kSampledKeyCount];

// The transition table of the per-code input states (start-up).
void buildInputTransitionTable(Runtime& rt);

// Finds the joysticks (start-up); sets joystickAvailable and joystickCount.
int initJoysticks(Runtime& rt);

// Main loop, before each frame: which window is active, the keyboard and mouse
// button states, and the pointer in every window (logical coordinates for the main
// window). In a run with scripted input, the frame's events are applied first.
void sampleInput(Runtime& rt);

// First step of a frame: input states of mouse, keyboard and joysticks, cursor
// hiding, minimized windows.
void updateInput(Runtime& rt);

// One transition of input code `code` with its sampled down bit.
void stepInputCode(InputState& input, int code, bool down);

// Steps the joystick codes of every joystick slot.
void pollJoysticks(Runtime& rt);

// Cursor requests, applied by the next updateInput.
void showCursorLater(Runtime& rt);
void hideCursorLater(Runtime& rt);
void applyCursorChange(Runtime& rt);

}  // namespace tamsel
