#pragma once
// Per-frame input: the snapshot taken by the main loop and the input step of a frame.

namespace tamsel {

struct Runtime;

// The transition table of the per-code input states (start-up).
void buildInputTransitionTable(Runtime& rt);

// Finds the joysticks (start-up).
void initJoysticks(Runtime& rt);

// Main loop, before each frame: which window is active, keyboard state and cursor.
void sampleInput(Runtime& rt);

// First step of a frame: input states, cursor hiding, the inactive-window pause.
void updateInput(Runtime& rt);

}  // namespace tamsel
