#pragma once
// A headless engine with its main window open and the input tables ready, run frame
// by frame the way the main loop does (snapshot, input step, pacing), without
// scripts.

#include <memory>
#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/input_messages.h"
#include "app/runtime.h"
#include "display/windows.h"
#include "platform/headless/headless_backend.h"
#include "support/test_support.h"

namespace tamsel::test {

struct WindowFixture {
  TempFolder folder;
  std::unique_ptr<Runtime> rt;

  // `desktopScale`: how much the desktop enlarges what it draws.
  explicit WindowFixture(int width = 800, int height = 600, double desktopScale = 1.0) {
    rt = headlessRuntime(folder.path());
    headlessKeepFrames(rt->platform, true);
    headlessSetDisplayScale(rt->platform, desktopScale);
    rt->app.desktop = rt->platform.backend->video->desktopInfo(rt->platform);
    DisplayWindow& main = rt->display.windows[0];
    main.width = main.clientWidth = width;
    main.height = main.clientHeight = height;
    buildInputTransitionTable(*rt);
    if (createMainWindow(*rt) != 0) ADD_FAILURE() << "main window not created";
    initJoysticks(*rt);
    startFrameClock(*rt);
  }

  Runtime& runtime() { return *rt; }
  InputState& input() { return rt->app.input; }
  DisplayState& display() { return rt->display; }
  HeadlessWindowView view(int window = 0) { return headlessWindowView(rt->platform, window); }

  // Scripted input in the --input format, frames counted from the next one.
  void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(parseInputScript(text, rt->app.scriptedInput, error)) << error;
    for (ScriptedInput& event : rt->app.scriptedInput) event.frame += rt->app.frameNumber;
    rt->app.nextScriptedInput = 0;
  }

  void inject(const InjectedInput& input) {
    ASSERT_TRUE(rt->platform.backend->input->injectInput(rt->platform, input));
    handlePendingWindowEvents(*rt);
  }

  void frame() {
    handlePendingWindowEvents(*rt);
    sampleInput(*rt);
    ++rt->app.frameNumber;
    countDownWindowTimers(*rt);
    updateInput(*rt);
    paceFrame(*rt);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) frame();
  }
};

}  // namespace tamsel::test
