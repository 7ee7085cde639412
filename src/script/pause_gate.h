#pragma once
// The pause gate: the handler that every command of a loaded script body has in
// handler array 0. While the game is paused because its window is inactive, the
// gate holds the task before its next command; otherwise it runs the command's
// bound handler (array 1) and returns its result.

namespace tamsel {

struct Runtime;

int pauseGate(Runtime& rt);

}  // namespace tamsel
