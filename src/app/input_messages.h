#pragma once
// The window procedure shared by all engine windows: what each desktop event does
// to the input latches, the window records and the display state.

#include "display/window_drag.h"
#include "display/windows.h"
#include "platform/platform.h"

namespace tamsel {

struct Runtime;

// Key bindings that stand in for the desktop's window menu: Alt+Enter switches
// between full screen and a window; Alt+Backspace is the window menu's
// "ウィンドウサイズ初期化" item (kWindowSizeResetCommand to the script).
void handleWindowEvent(Runtime& rt, const PlatformEvent& event);

// Handles every event the backend has queued.
void handlePendingWindowEvents(Runtime& rt);

}  // namespace tamsel
