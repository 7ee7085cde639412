/*
 * Carries out the cursor and tray commands by changing input, window and tray state and calling
 * the platform backend. Both handlers read their arguments first and then apply only those that
 * were given, so an omitted argument leaves its setting alone. Layers used as images go through
 * layerArgument, which filters out unusable ones, and then layerWords, which copies the pixels
 * into one buffer shared by both commands. A stop raised on the way makes either handler return
 * -1.
 */
#include "commands/cursor_tray_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/input.h"
#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/menu_commands.h"
#include "display/menu_tree.h"
#include "graphics/layer.h"
#include "graphics/layer_path.h"
#include "resource/error_report.h"
#include "shared/command_ids.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// CURSORSET's descriptors.
enum : int {
  kCursorMode = 0,
  kCursorHideDelay = 1,
  kCursorRevealMove = 2,
  kCursorRevealButton = 3,
  kCursorRevealWheel = 4,
  kCursorX = 5,
  kCursorY = 6,
  kCursorShape = 7,
  kCursorHotX = 8,
  kCursorHotY = 9,
  kCursorLayer = 10,
};

// TRAYSET's.
enum : int { kTrayShow = 0, kTrayTooltip = 1, kTrayIcon = 2, kTrayMenu = 3 };

constexpr int kTrayIconSize = 16;
// Bounds script coordinates before they are scaled: 2^20 times a 32-bit size stays far below the
// 64-bit limit.
constexpr int64_t kPointerLimit = 1 << 20;

// Script shape numbers 1..13 in order; anything else is the arrow.
SystemCursor cursorShapeOf(int64_t shape) {
  static const SystemCursor kShapes[] = {
      SystemCursor::TextBeam,     SystemCursor::Wait,          SystemCursor::Cross,
      SystemCursor::UpArrow,      SystemCursor::SizeNorthWestSouthEast, SystemCursor::SizeNorthEastSouthWest,
      SystemCursor::SizeWestEast, SystemCursor::SizeNorthSouth, SystemCursor::SizeAll,
      SystemCursor::Forbidden,    SystemCursor::Hand,          SystemCursor::ArrowWait,
      SystemCursor::Help,
  };
  // Shape 1 is entry 0 (the text beam) and 13 is entry 12 (help); 0 and 14 both give the arrow.
  // The upper bound must match the length of the list.
  if (shape < 1 || shape > 13) return SystemCursor::Arrow;
  return kShapes[shape - 1];
}

// Modes 0 and 2 fix the cursor as hidden or shown, so they also switch automatic hiding off and
// clear the hide timer flag. Mode 1 only turns automatic hiding on, and other values change
// nothing.
void applyCursorMode(Runtime& rt, int64_t mode) {
  InputState& in = rt.app.input;
  DisplayWindow& w = rt.display.windows[0];
  switch (mode) {
    case 0:
      hideCursorLater(rt);
      w.hideTimerRunning = 0;
      in.autoHide = 0;
      break;
    case 1:
      in.autoHide = 1;
      // Shows the cursor only if it is hidden and no hide timer is running.
      if (in.cursorVisible == 0 && w.hideTimerRunning == 0) showCursorLater(rt);
      break;
    case 2:
      showCursorLater(rt);
      w.hideTimerRunning = 0;
      in.autoHide = 0;
      break;
    default: break;
  }
}

// Moves the pointer to a logical point of the main window; a coordinate not given
// stays where the pointer is.
void movePointer(Runtime& rt, bool hasX, int64_t x, bool hasY, int64_t y) {
  const DisplayState& d = rt.display;
  const DisplayWindow& w = d.windows[0];
  if (!w.hasPlatformWindow) return;
  const auto toClient = [](int64_t logical, int32_t size, int32_t presented, int32_t offset) {
    logical = std::clamp<int64_t>(logical, -kPointerLimit, kPointerLimit);
    // With a logical width of 640 presented at 1280, x = 100 becomes 200, and a letterbox offset
    // of 40 makes it 240. The tests on both sizes also keep the division away from zero.
    if (size > 0 && presented > 0 && size != presented) logical = logical * presented / size;
    return logical + offset;
  };
  // The coordinate not given is where the pointer is now, not where the last input
  // step saw it: an earlier move in this frame counts.
  int nowX = 0, nowY = 0;
  rt.platform.backend->input->pointerInWindow(rt.platform, 0, nowX, nowY);
  // The current position is already in window coordinates, so only a coordinate from the script is
  // scaled and offset.
  const int64_t cx = hasX ? toClient(x, w.width, d.presentWidth, d.letterboxX) : nowX;
  const int64_t cy = hasY ? toClient(y, w.height, d.presentHeight, d.letterboxY) : nowY;
  int left = 0, top = 0;
  rt.platform.backend->video->windowPosition(rt.platform, 0, left, top);
  // Adding the window's position turns window coordinates into desktop ones.
  rt.platform.backend->input->warpPointer(rt.platform, static_cast<int>(cx + left), static_cast<int>(cy + top));
}

// The layer's pixels as 0xAARRGGBB words in the kept buffer.
const uint32_t* layerWords(Runtime& rt, const Layer& layer) {
  std::vector<uint32_t>& words = rt.display.cursorPixels;
  const size_t count = static_cast<size_t>(layer.width) * layer.height;
  // The buffer only grows, so repeated calls with layers of similar size don't allocate again. The
  // returned pointer is good until the next call, which overwrites the words and may move them.
  if (words.size() < count) words.resize(count);
  // Four bytes per pixel: a 16 x 16 layer copies 1024 bytes. The caller must pass a layer with
  // pixels, which layerArgument ensures.
  std::memcpy(words.data(), layer.pixels, count * 4);
  return words.data();
}

// The layer a path names: 0 with `layer` (null when missing), -1 after an error.
int layerArgument(Runtime& rt, int descriptor, const Layer*& layer) {
  layer = nullptr;
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findLayerAt(rt, argumentText(rt, descriptor), normalised, groupFlag, node) < 0) return -1;
  const Layer* found = layerOf(node);
  // A layer without pixels or with an empty size counts as missing. The result is still 0, so
  // callers must test the pointer as well as the return value.
  if (found && found->pixels && found->width > 0 && found->height > 0) layer = found;
  return 0;
}

}  // namespace

int commandCursorSet(Runtime& rt) {
  if (readArguments(rt, kCommandCursorSet) != 0) return -1;
  int64_t value = 0;
  if (presentInteger(rt, kCursorMode, value)) applyCursorMode(rt, value);
  if (presentInteger(rt, kCursorHideDelay, value)) rt.app.input.hideDelay = static_cast<uint32_t>(value);
  DisplayWindow& w = rt.display.windows[0];
  if (presentInteger(rt, kCursorRevealMove, value)) w.revealOnMove = static_cast<uint8_t>(value);
  if (presentInteger(rt, kCursorRevealButton, value)) w.revealOnButton = static_cast<uint8_t>(value);
  if (presentInteger(rt, kCursorRevealWheel, value)) w.revealOnWheel = static_cast<uint8_t>(value);
  int64_t x = 0, y = 0;
  const bool hasX = presentInteger(rt, kCursorX, x), hasY = presentInteger(rt, kCursorY, y);
  // One coordinate is enough to move the pointer; the other keeps its present value.
  if (hasX || hasY) movePointer(rt, hasX, x, hasY, y);
  // Applied before the image cursor, so when a script gives both, the layer's image is set last.
  if (presentInteger(rt, kCursorShape, value)) rt.platform.backend->input->setSystemCursor(rt.platform, cursorShapeOf(value));
  if (rt.app.stop) return -1;
  if (hasArgument(rt, kCursorLayer)) {
    const Layer* layer = nullptr;
    if (layerArgument(rt, kCursorLayer, layer) < 0) return -1;
    if (layer) {
      int64_t hotX = 0, hotY = 0;
      presentInteger(rt, kCursorHotX, hotX);
      presentInteger(rt, kCursorHotY, hotY);
      // The hot spot must lie inside the image: on a layer 32 wide, 40 becomes 31 and -5 becomes
      // 0. An omitted value stays 0. The upper bound is never negative because layerArgument
      // passes on no empty layer.
      const int hx = static_cast<int>(std::clamp<int64_t>(hotX, 0, layer->width - 1));
      const int hy = static_cast<int>(std::clamp<int64_t>(hotY, 0, layer->height - 1));
      // A failure here only shows a message; the command still succeeds unless the program is
      // stopping.
      if (!rt.platform.backend->input->setImageCursor(rt.platform, layerWords(rt, *layer), layer->width,
                                                       layer->height, hx, hy)) {
        showPlainMessage(rt, "", "CURSOR CreateIconIndirect エラー");
      }
    }
  }
  return rt.app.stop ? -1 : 0;
}

int commandTraySet(Runtime& rt) {
  if (readArguments(rt, kCommandTraySet) != 0) return -1;
  const Layer* icon = nullptr;
  // The icon path is resolved before any tray state changes, so an error in it leaves the tray as
  // it was.
  if (hasArgument(rt, kTrayIcon) && layerArgument(rt, kTrayIcon, icon) < 0) return -1;
  TrayIcon& tray = rt.display.tray;
  if (hasArgument(rt, kTrayTooltip)) tray.tooltip = std::string(cutToBytes(argumentText(rt, kTrayTooltip), kTooltipBytes));
  // Stays 0 when the argument is omitted, which looks the same as a request to remove. The branch
  // below therefore asks hasArgument, and an omitted argument neither shows nor removes the icon.
  int64_t show = 0;
  presentInteger(rt, kTrayShow, show);
  if (rt.app.stop) return -1;
  const VideoArea& video = *rt.platform.backend->video;
  if (show == 1) {
    tray.shown = true;
    tray.layerIcon = false;
    if (icon && (icon->width != kTrayIconSize || icon->height != kTrayIconSize)) {
      showPlainMessage(rt, "", "ICON ERR.\r\nレイヤサイズが " + std::to_string(kTrayIconSize) + "x" +
                                   std::to_string(kTrayIconSize) + " ではありません。");
      // A layer of the wrong size, say 32 x 32, is dropped after the message. The tray still
      // counts as shown, and the window icon is reset below as if no layer had been given.
      icon = nullptr;
    }
    // With no tray to sit in, the icon shows on the main window instead.
    if (icon) tray.layerIcon = video.setWindowIcon(rt.platform, 0, layerWords(rt, *icon), icon->width, icon->height);
    else video.setWindowIcon(rt.platform, 0, nullptr, 0, 0);
  } else if (hasArgument(rt, kTrayShow)) {
    tray.shown = false;
    // Resets the window icon only if a layer had replaced it, so the flag must be read before it
    // is cleared.
    if (tray.layerIcon) video.setWindowIcon(rt.platform, 0, nullptr, 0, 0);
    tray.layerIcon = false;
  }
  // The menu is built whether or not the icon is shown. If it fails, the tooltip and icon changes
  // made above remain.
  if (hasArgument(rt, kTrayMenu) && buildTrayMenu(rt, argumentText(rt, kTrayMenu)) < 0) return -1;
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
