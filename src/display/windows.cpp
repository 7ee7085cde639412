#include "display/windows.h"

#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"

namespace tamsel {

int createMainWindow(Runtime& rt) {
  DisplayWindow& window = rt.display.windows[0];
  WindowRequest request;
  request.width = window.clientWidth;
  request.height = window.clientHeight;
  request.titleUtf8 = cp932ToUtf8(rt.settings.title);
  // Shown after the first frame, so that the player never sees an empty window.
  request.visible = false;
  request.resizable = rt.settings.resizableWindow;
  request.framed = rt.settings.windowFrame;
  std::string error;
  if (!rt.platform.backend->createWindow(rt.platform, 0, request, error)) {
    showPlainMessage(rt, "エラー", "ウィンドウが生成できませんでした。");
    return -1;
  }
  window.created = true;
  window.title = rt.settings.title;
  window.visible = rt.settings.mainWindowVisible;
  // Without a desktop nothing can take the focus away: the window is active.
  window.active = !platformHasDisplay(rt.platform);
  return 0;
}

void showMainWindow(Runtime& rt) {
  if (rt.display.windows[0].created) rt.platform.backend->showWindow(rt.platform, 0, true);
}

int startPresenter(Runtime& rt) {
  // Only software presentation exists so far; a GPU choice in the user settings
  // falls back to it the way a failed GPU start would, without alarming the player.
  if (rt.settings.drawingMethod == DrawingMethod::GpuSharp || rt.settings.drawingMethod == DrawingMethod::GpuSmooth) {
    rt.settings.drawingMethod = DrawingMethod::CpuBilinear;
  }
  return 0;
}

// Window styles, full screen and the presenter are not built yet: windows keep
// what they show and the desktop mode never changes.
void countDownWindowTimers(Runtime&) {}
void updateMenuStrip(Runtime&) {}
void restoreDisplayMode(Runtime&) {}
void presentWindows(Runtime&) {}

void destroyWindows(Runtime& rt) {
  for (int i = 0; i < kWindowCount; ++i) {
    if (!rt.display.windows[i].created) continue;
    rt.platform.backend->destroyWindow(rt.platform, i);
    rt.display.windows[i].created = false;
    rt.display.windows[i].active = false;
  }
}

}  // namespace tamsel
