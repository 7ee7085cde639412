#include "app/input.h"

#include "app/runtime.h"

namespace tamsel {

// Key, mouse and joystick states arrive with the input tables; until then a frame
// only learns which window is active.
void buildInputTransitionTable(Runtime&) {}
void initJoysticks(Runtime&) {}
void updateInput(Runtime&) {}

void sampleInput(Runtime& rt) {
  rt.display.activeWindow = -1;
  for (int i = 0; i < kWindowCount; ++i) {
    if (rt.display.windows[i].active) {
      rt.display.activeWindow = i;
      break;
    }
  }
}

}  // namespace tamsel
