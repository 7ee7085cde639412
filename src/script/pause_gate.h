#pragma once
// The pause gate: the handler that every command of a loaded script body has in
// handler array 0, which the executor calls instead of the bound handler (array 1)
// while the scripts are paused because the main window is inactive.
//
// When the pause is still on, the gate stops the task before the command (the
// task will start its next turn with it) and holds the task tree: no task gets a
// turn until the pause is over, while the frame loop goes on pumping messages and
// presenting. When the pause has ended, the gate runs the bound handler and
// returns its result.

namespace tamsel {

struct Runtime;

int pauseGate(Runtime& rt);

}  // namespace tamsel
