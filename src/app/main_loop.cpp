/*
 * Drives the program until running turns false: each pass samples input, runs one frame, then
 * handles desktop events and queued messages. While stop is set, no frame runs and only the
 * pumping goes on, until the quit message arrives.
 */
#include "app/frame.h"
#include "app/input.h"
#include "app/input_record.h"
#include "app/input_messages.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "display/windows.h"

namespace tamsel {

void pumpMessages(Runtime& rt) {
  handlePendingWindowEvents(rt);
  while (!rt.app.messages.empty()) {
    const AppMessage message = rt.app.messages.front();
    rt.app.messages.pop_front();
    switch (message) {
      case AppMessage::CloseMainWindow:
        destroyWindows(rt);
        // Goes to the back of the queue, so messages already waiting are handled before the loop
        // ends.
        rt.app.messages.push_back(AppMessage::Quit);
        break;
      case AppMessage::Quit: rt.app.running = false; return;
    }
  }
}

void runMainLoop(Runtime& rt) {
  pumpMessages(rt);
  while (rt.app.running) {
    if (rt.app.stop) {
      // A stop raised outside a frame still has to close the window and end the loop.
      if (!rt.app.quitRequested) requestQuit(rt);
      platformSleep(rt.platform, 1);
    } else {
      sampleInput(rt);
      // Reads the states just sampled and must come before the frame they belong to.
      recordInputSample(rt);
      if (runFrame(rt) == 1) requestQuit(rt);
    }
    pumpMessages(rt);
  }
}

}  // namespace tamsel
