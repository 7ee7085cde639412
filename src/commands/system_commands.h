#pragma once
// Handlers of the engine-setting commands:
//   SWITCHSET (13)  2..101: engine switch d - 1 := the low byte of argument d
//   FPSSET (23)     0 frames per second (the pacing restarts now), 1 frame skipping
//   SYSSET (35)     0 keyboard, 1 joystick, 2 mouse polling switches (the mouse
//                   switch also hides or shows the cursor on its change)
//   TIMERSET (76)   0 screen-saver block, 1 keep running while inactive, 2..5 the
//                   running flags of script timers 1..4 (stopped time does not count)
//   REGGET (61)     0 key path, 1 value name, 2 result variable: there is no
//                   registry here, so a key under a known root answers "" or 0 and
//                   any other path changes nothing
// Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

int commandSwitchSet(Runtime& rt);
int commandFpsSet(Runtime& rt);
int commandSysSet(Runtime& rt);
int commandTimerSet(Runtime& rt);
int commandRegGet(Runtime& rt);

}  // namespace tamsel
