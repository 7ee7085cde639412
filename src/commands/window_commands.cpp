/*
 * Carries out three script commands on four windows, the main window 0 and sub windows 1 to 3: one
 * changes a window, one hides it, one reads a single property. Each first reads its arguments,
 * then works on the window's record in rt.display.windows and, where a platform window exists, on
 * the desktop through the backend's video area, so the two stay in step. Setting runs in a fixed
 * order: size, creation of a sub window on first use, title and remaining properties, layers, then
 * window states. A failure part way keeps what was already applied. Handlers return -1 once
 * rt.app.stop is set.
 */
#include "commands/window_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "display/display_geometry.h"
#include "display/menu_tree.h"
#include "display/pixel_view.h"
#include "display/windows.h"
#include "graphics/layer.h"
#include "graphics/layer_path.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

// WINSET's descriptors.
enum : int {
  // These numbers are the descriptor indices handed to presentInteger, hasArgument and
  // argumentText, so changing one changes which script argument is read.
  kSetWindow = 0,
  kSetTitle = 1,
  kSetTranslucency = 2,
  kSetShown = 3,
  kSetX = 4,
  kSetY = 5,
  kSetZOrder = 6,
  kSetWidth = 7,
  kSetHeight = 8,
  kSetAspectWidth = 9,
  kSetAspectHeight = 10,
  kSetForeground = 11,
  kSetMaximizeBox = 12,
  kSetScreenMode = 13,
  kSetMinimize = 14,
  kSetMaximize = 15,
  kSetCanMinimize = 16,
  kSetCanMaximize = 17,
  kSetClose = 18,
  kSetFlashCount = 19,
  kSetFlashInterval = 20,
  kSetLayer = 21,
  kSetMenu = 22,
  kSetShape = 23,
  kSetDrag = 24,
  kSetResizable = 25,
};

// Descriptor 0 is the window and 1 the result variable. The selectors 2 to 17 go unchanged into
// selectorValue's switch, apart from 6, the title, which commandWinGet answers itself because it
// is text.
constexpr int kGetResult = 1;
constexpr int kFirstSelector = 2;
constexpr int kLastSelector = 17;
constexpr int kSizeLimit = 8192;
// Coordinates are held to -1048576..1048576, which also makes the narrowing from 64 bits to int
// lossless.
constexpr int kPositionLimit = 1 << 20;

const VideoArea& video(Runtime& rt) { return *rt.platform.backend->video; }

void reportValue(Runtime& rt, int command, int descriptor, int64_t value) {
  reportAt(rt, kWindowValueCode, true, commandName(rt, command), descriptorName(rt, command, descriptor),
           static_cast<long long>(value));
}

// The layer a path names, or null after reporting 101250.
TreeNode* requiredLayer(Runtime& rt, int descriptor) {
  // The message below names WINSET outright, so a caller from another command would be reported
  // under the wrong name.
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  const std::string path(argumentText(rt, descriptor));
  if (findLayerAt(rt, path, normalised, groupFlag, node) < 0) return nullptr;
  if (!layerOf(node)) {
    reportAt(rt, kLayerMissingCode, true, commandName(rt, kCommandWinSet), path);
    return nullptr;
  }
  return node;
}

// Clamping comes before the narrowing, so a huge value cannot wrap: 0 gives 1, 10000 gives 8192.
int32_t sizeValue(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 1, kSizeLimit)); }

// One side given, the other following the game screen's aspect, both within the
// monitor.
void aspectSize(Runtime& rt, int32_t givenWidth, int32_t givenHeight, int32_t& width, int32_t& height) {
  // The aspect comes from window 0's width and height even when a sub window is being sized.
  const DisplayState& d = rt.display;
  aspectClientSize(givenWidth, givenHeight, d.windows[0].width, d.windows[0].height, d.monitorWidth, d.monitorHeight,
                   width, height);
  // An extreme aspect could leave the following side at 0, so both sides are kept at 1 or more.
  width = std::max(width, 1);
  height = std::max(height, 1);
}

int applySize(Runtime& rt, int index, DisplayWindow& w) {
  int64_t width = 0, height = 0, aspectWidth = 0, aspectHeight = 0;
  const bool hasWidth = presentInteger(rt, kSetWidth, width);
  const bool hasHeight = presentInteger(rt, kSetHeight, height);
  const bool hasAspectWidth = presentInteger(rt, kSetAspectWidth, aspectWidth);
  const bool hasAspectHeight = presentInteger(rt, kSetAspectHeight, aspectHeight);
  // All four sizes are evaluated before any is used, so a stop in one of them leaves the window's
  // size untouched.
  if (rt.app.stop) return -1;
  if (!hasWidth && !hasHeight && !hasAspectWidth && !hasAspectHeight) return 0;
  // A full-screen or maximized main window keeps its size, and the request is dropped without a
  // message.
  if (index == 0 && (rt.display.fullScreen || rt.display.maximized)) return 0;
  // A side that is not given keeps the recorded size: with 800 x 600 on record and only a width of
  // 1000 given, the result is 1000 x 600.
  int32_t newWidth = hasWidth ? sizeValue(width) : w.width;
  int32_t newHeight = hasHeight ? sizeValue(height) : w.height;
  // An aspect request replaces both sides, so it overrides a plain width or height. When both
  // aspect arguments are present, the height is worked out last and wins.
  if (hasAspectWidth) aspectSize(rt, sizeValue(aspectWidth), INT32_MAX, newWidth, newHeight);
  if (hasAspectHeight) aspectSize(rt, INT32_MAX, sizeValue(aspectHeight), newWidth, newHeight);
  // Window 0's recorded width and height are the game screen's size, which aspectSize measures
  // against, so only the platform window is resized here.
  if (index == 0) {
    if (w.hasPlatformWindow) video(rt).setClientSize(rt.platform, 0, newWidth, newHeight);
    return 0;
  }
  w.width = newWidth;
  w.height = newHeight;
  if (w.hasPlatformWindow) {
    w.clientWidth = newWidth;
    w.clientHeight = newHeight;
    video(rt).setClientSize(rt.platform, index, newWidth, newHeight);
  }
  return 0;
}

int applyLayers(Runtime& rt, int index, DisplayWindow& w) {
  if (hasArgument(rt, kSetLayer)) {
    TreeNode* node = requiredLayer(rt, kSetLayer);
    if (!node) return -1;
    // The old layer is released before the new one is marked. In the other order, choosing the
    // layer already shown would leave its displayRef at 0.
    if (Layer* previous = layerOf(w.displayLayer)) previous->displayRef = 0;
    w.displayLayer = node;
    Layer* layer = layerOf(node);
    layer->displayRef = 1;
    markWhole(*layer);
  }
  if (hasArgument(rt, kSetMenu)) {
    const std::string menu(argumentText(rt, kSetMenu));
    // A menu that fails without stopping the program does not end the command, and the remaining
    // settings still apply.
    if (setMenu(rt, index, menu, commandName(rt, kCommandWinSet)) < 0 && rt.app.stop) return -1;
  }
  if (hasArgument(rt, kSetShape)) {
    TreeNode* node = requiredLayer(rt, kSetShape);
    if (!node) return -1;
    const Layer* layer = layerOf(node);
    if (layer->pixels) setWindowShape(rt, index, {layer->pixels, layer->width, layer->height, layer->width * 4, 0, 0});
  }
  if (hasArgument(rt, kSetDrag)) {
    TreeNode* node = requiredLayer(rt, kSetDrag);
    if (!node) return -1;
    // There is one drag layer for the whole program, whichever window the command named, so a
    // later setting replaces it.
    rt.app.input.dragLayer = node;
  }
  return 0;
}

int applyStates(Runtime& rt, int index, DisplayWindow& w) {
  int64_t value = 0;
  // In these conditions presentInteger stands first, so the argument is evaluated even where the
  // window or its state then makes the setting void.
  if (presentInteger(rt, kSetMaximizeBox, value)) setMaximizeBox(rt, index, value == 1);
  if (presentInteger(rt, kSetForeground, value) && value == 1 && w.hasPlatformWindow) video(rt).raiseWindow(rt.platform, index);
  if (presentInteger(rt, kSetScreenMode, value) && index == 0) setScreenMode(rt, value == 1 ? 1 : 0);
  if (presentInteger(rt, kSetMinimize, value) && w.hasPlatformWindow) {
    video(rt).setWindowShowState(rt.platform, index, value == 1 ? WindowShowState::Minimized : WindowShowState::Normal);
  }
  // Only the argument's presence counts: its value is not read, and each use toggles. The stop
  // check keeps a failed evaluation above from toggling the window.
  if (hasArgument(rt, kSetMaximize) && !rt.app.stop) toggleMaximizedByScript(rt, index);
  if (presentInteger(rt, kSetResizable, value) && index == 0) setResizableBorder(rt, value != 0);
  return rt.app.stop ? -1 : 0;
}

int64_t selectorValue(Runtime& rt, int index, int selector) {
  DisplayWindow& w = rt.display.windows[index];
  // The caller must have checked that index is 0 to 3. The recorded client size is the starting
  // value, and it stands if clientSize leaves cw and ch alone.
  int x = 0, y = 0, cw = w.clientWidth, ch = w.clientHeight;
  switch (selector) {
    // Existence: commandWinGet stores an empty result for a missing window and does not get here,
    // so the answer is 1.
    case 2: return 1;
    case 3: return w.alpha;
    case 4: return w.visible;
    case 5: return w.active;
    case 7:
    case 8:
      // What is read becomes the window's position, as if the script had set it.
      if (w.hasPlatformWindow && video(rt).windowPosition(rt.platform, index, x, y)) {
        w.x = x;
        w.y = y;
      }
      return selector == 7 ? x : y;
    case 10:
    case 11: {
      // The outer size: the client area and the desktop's frame around it.
      video(rt).clientSize(rt.platform, index, cw, ch);
      int left = 0, top = 0, right = 0, bottom = 0;
      if (!w.hasPlatformWindow || !video(rt).frameExtents(rt.platform, index, left, top, right, bottom)) {
        // Without known frame extents the outer size equals the client size. With a client width
        // of 800 and borders of 8 on each side, selector 10 gives 816.
        left = top = right = bottom = 0;
      }
      return selector == 10 ? int64_t{cw} + left + right : int64_t{ch} + top + bottom;
    }
    case 12: video(rt).clientSize(rt.platform, index, cw, ch); return cw;
    case 13: video(rt).clientSize(rt.platform, index, cw, ch); return ch;
    case 14: return index == 0 ? findWindowMonitor(rt) : video(rt).windowMonitor(rt.platform, index);
    case 15: return index == 0 && rt.display.fullScreen ? 1 : 0;
    case 16: return video(rt).windowShowState(rt.platform, index) == WindowShowState::Maximized ? 1 : 0;
    case 17: return video(rt).windowShowState(rt.platform, index) == WindowShowState::Minimized ? 1 : 0;
    default: return 0;
  }
}

}  // namespace

int commandWinSet(Runtime& rt) {
  if (readArguments(rt, kCommandWinSet) != 0) return -1;
  int64_t value = 0;
  // A missing window number or one outside 0 to 3 is ignored without a message.
  if (!presentInteger(rt, kSetWindow, value) || value < 0 || value > 3) return rt.app.stop ? -1 : 0;
  const int index = static_cast<int>(value);
  DisplayWindow& w = rt.display.windows[index];
  // Size comes before creation, so a new sub window's width and height are already on record when
  // createSubWindow runs.
  if (applySize(rt, index, w) < 0) return -1;
  const bool created = index != 0 && !w.hasPlatformWindow;
  if (created) {
    if (!hasArgument(rt, kSetTitle)) {
      reportAt(rt, kSubWindowTitleCode, true, commandName(rt, kCommandWinSet));
      return -1;
    }
    w.title = std::string(argumentText(rt, kSetTitle));
    // A sub window that could not be created ends the command with 0, skipping the other settings.
    // On success creationState becomes 1, which commandWinGet also accepts as existing.
    if (createSubWindow(rt, index) != 0) return 0;
    rt.display.creationState[index] = 1;
  }
  if (hasArgument(rt, kSetTitle)) {
    std::string title(argumentText(rt, kSetTitle));
    // An empty title is stored as one space, and that is what reading the title back gives.
    if (title.empty()) title = " ";
    w.title = title;
    if (w.hasPlatformWindow) video(rt).setWindowTitle(rt.platform, index, cp932ToUtf8(title));
  }
  if (presentInteger(rt, kSetTranslucency, value)) setWindowAlpha(rt, index, static_cast<int>(std::clamp<int64_t>(value, 0, 255)));
  // Nothing is sent to the desktop when the window already has the wanted visibility.
  if (presentInteger(rt, kSetShown, value) && w.hasPlatformWindow && (value != 0) != (w.visible != 0)) {
    w.visible = value != 0 ? 1 : 0;
    video(rt).showWindow(rt.platform, index, w.visible != 0);
  }
  int64_t x = 0, y = 0;
  const bool hasX = presentInteger(rt, kSetX, x), hasY = presentInteger(rt, kSetY, y);
  if ((hasX || hasY) && w.hasPlatformWindow) {
    int cx = 0, cy = 0;
    // The current position fills in the axis not given: a window at 40, 60 with only x = 100 moves
    // to 100, 60.
    video(rt).windowPosition(rt.platform, index, cx, cy);
    const int nx = hasX ? static_cast<int>(std::clamp<int64_t>(x, -kPositionLimit, kPositionLimit)) : cx;
    const int ny = hasY ? static_cast<int>(std::clamp<int64_t>(y, -kPositionLimit, kPositionLimit)) : cy;
    w.x = nx;
    w.y = ny;
    video(rt).setWindowPosition(rt.platform, index, nx, ny);
  }
  if (presentInteger(rt, kSetZOrder, value)) {
    if (index == 0 && value == 3) {
      reportValue(rt, kCommandWinSet, kSetZOrder, value);
      return -1;
    }
    // The desktop offers raising and always-on-top; "bottom" and "behind the main
    // window" are taken as leaving the top.
    if (w.hasPlatformWindow) {
      video(rt).setWindowTopmost(rt.platform, index, value == 1);
      if (value == 0) video(rt).raiseWindow(rt.platform, index);
    }
  }
  if (presentInteger(rt, kSetCanMinimize, value)) w.minimizeAllowed = value != 0 ? 1 : 0;
  if (presentInteger(rt, kSetCanMaximize, value)) w.maximizeAllowed = value != 0 ? 1 : 0;
  if (presentInteger(rt, kSetClose, value)) {
    // The main window accepts no close action above 2, while sub windows are not checked here.
    if (index == 0 && value > 2) {
      reportValue(rt, kCommandWinSet, kSetClose, value);
      return -1;
    }
    w.closeAction = static_cast<uint8_t>(value);
  }
  int64_t interval = 0;
  if (presentInteger(rt, kSetFlashCount, value) && value > 0) {
    // Without an interval argument the interval stays 0, and flashWindow receives that.
    presentInteger(rt, kSetFlashInterval, interval);
    flashWindow(rt, index, static_cast<int>(std::clamp<int64_t>(interval, 0, 60000)),
                static_cast<int>(std::min<int64_t>(value, 1000)));
  }
  // The settings above do not each test for a stop, so an evaluation that failed among them is
  // caught here.
  if (rt.app.stop || applyLayers(rt, index, w) < 0) return -1;
  return applyStates(rt, index, w);
}

int commandWinHide(Runtime& rt) {
  if (readArguments(rt, kCommandWinHide) != 0) return -1;
  int64_t value = 0;
  if (!presentInteger(rt, 0, value)) return rt.app.stop ? -1 : 0;
  // Window 0 is refused with a message, whereas other numbers outside 1 to 3 are ignored.
  if (value == 0) {
    reportAt(rt, kMainWindowHiddenCode, true, commandName(rt, kCommandWinHide), descriptorName(rt, kCommandWinHide, 0),
             static_cast<long long>(value));
    return -1;
  }
  if (value < 1 || value > 3) return 0;
  DisplayWindow& w = rt.display.windows[value];
  if (!w.hasPlatformWindow) return 0;
  w.visible = 0;
  video(rt).showWindow(rt.platform, static_cast<int>(value), false);
  return 0;
}

int commandWinGet(Runtime& rt) {
  if (readArguments(rt, kCommandWinGet) != 0) return -1;
  int64_t value = 0;
  if (!presentInteger(rt, 0, value) || !hasArgument(rt, kGetResult)) return rt.app.stop ? -1 : 0;
  const VariableRef target = argumentReference(rt, kGetResult);
  if (rt.app.stop) return -1;
  const int index = static_cast<int>(value);
  // The main window counts as existing even without a platform window.
  const bool exists = index >= 0 && index <= 3 && (index == 0 || rt.display.windows[index].hasPlatformWindow ||
                                                   rt.display.creationState[index] == 1);
  // The lowest selector present answers and the rest are ignored, since one result variable holds
  // one value.
  for (int selector = kFirstSelector; selector <= kLastSelector; ++selector) {
    if (!hasArgument(rt, selector)) continue;
    if (!exists) storeResultEmpty(rt, target);
    else if (selector == 6) storeResultText(rt, target, rt.display.windows[index].title);
    else storeResultInteger(rt, target, selectorValue(rt, index, selector));
    break;
  }
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
