#include "app/input_messages.h"

#include "app/frame.h"
#include "app/runtime.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "graphics/layer.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr int kVkBack = 8;
constexpr int kVkReturn = 13;
constexpr int kVkMenu = 18;
constexpr int kVkF10 = 121;

bool validWindow(int index) { return index >= 0 && index < kWindowCount; }

// Keys typed with Alt held, Alt itself and F10 are system keys: they never count as
// the last key pressed, and they open no menu.
void onKeyDown(Runtime& rt, const PlatformEvent& event) {
  int vk = event.a;
  // The side-specific modifier codes arrive as the combined ones, as key messages
  // carried them.
  if (vk == 160 || vk == 161) vk = 16;
  if (vk == 162 || vk == 163) vk = 17;
  if (vk == 164 || vk == 165) vk = kVkMenu;
  const bool systemKey = event.b != 0 || vk == kVkMenu || vk == kVkF10;
  if (!systemKey) {
    rt.app.input.lastKeyCode = vk;
    return;
  }
  if (event.b == 0) return;
  if (vk == kVkReturn) toggleFullScreen(rt);
  if (vk == kVkBack) onWindowSizeReset(rt);
}

// A dropped name as the engine keeps it: Shift-JIS, at most 260 bytes, never cut in
// the middle of a two-byte character.
std::string droppedName(const std::string& utf8) {
  std::string name = utf8ToCp932(utf8);
  if (name.size() <= static_cast<size_t>(kDroppedNameBytes)) return name;
  size_t end = 0;
  while (end < name.size()) {
    const size_t step = isLeadByte(static_cast<uint8_t>(name[end])) ? 2 : 1;
    if (end + step > static_cast<size_t>(kDroppedNameBytes)) break;
    end += step;
  }
  name.resize(end);
  return name;
}

void onResized(Runtime& rt, int window) {
  // The size the window has now: the event may be older than a size set since.
  int width = 0, height = 0;
  if (rt.platform.backend->clientSize(rt.platform, window, width, height)) onSize(rt, window, width, height);
}

}  // namespace

void handleWindowEvent(Runtime& rt, const PlatformEvent& event) {
  InputState& in = rt.app.input;
  const int window = event.window;
  if (event.kind != PlatformEventKind::QuitRequested && !validWindow(window)) return;
  switch (event.kind) {
    case PlatformEventKind::None: break;
    case PlatformEventKind::QuitRequested: requestQuit(rt); break;
    case PlatformEventKind::WindowClose: onCloseBox(rt, window); break;
    case PlatformEventKind::WindowActivated:
      rt.display.windows[window].active = 1;
      repaint(rt, window);
      break;
    case PlatformEventKind::WindowDeactivated:
      rt.display.windows[window].active = 0;
      repaint(rt, window);
      break;
    case PlatformEventKind::WindowMinimized: onShowStateChanged(rt, window, WindowShowState::Minimized); break;
    case PlatformEventKind::WindowMaximized: onShowStateChanged(rt, window, WindowShowState::Maximized); break;
    case PlatformEventKind::WindowRestored: onShowStateChanged(rt, window, WindowShowState::Normal); break;
    case PlatformEventKind::WindowResized: onResized(rt, window); break;
    case PlatformEventKind::WindowMoved: onMove(rt, window); break;
    case PlatformEventKind::WindowExposed: repaint(rt, window); break;
    case PlatformEventKind::KeyDown: onKeyDown(rt, event); break;
    case PlatformEventKind::MouseMoved: in.pointerMoved = 0x80; break;
    case PlatformEventKind::MouseButtonDown:
      if (event.a == 1 || event.a == 2 || event.a == 4) in.lastMouseButton = event.a;
      break;
    case PlatformEventKind::MouseWheel: in.wheelDelta = static_cast<int16_t>(event.a); break;
    case PlatformEventKind::FileDropped:
      if (in.dropInProgress.size() < static_cast<size_t>(kMaxDroppedFiles)) {
        in.dropInProgress.push_back(droppedName(event.text));
      }
      break;
    case PlatformEventKind::DropComplete:
      in.droppedFiles.swap(in.dropInProgress);
      in.dropInProgress.clear();
      break;
  }
}

void handlePendingWindowEvents(Runtime& rt) {
  PlatformEvent event;
  while (rt.platform.backend->pollEvent(rt.platform, event)) handleWindowEvent(rt, event);
}

bool dragTest(const PixelView& layer, int x, int y) {
  if (!layer.pixels || x < 0 || y < 0 || x >= layer.width || y >= layer.height) return false;
  const int px = x - layer.x, py = y - layer.y;
  if (px < 0 || py < 0 || px >= layer.width || py >= layer.height) return false;
  const uint8_t* p = layer.pixels + static_cast<size_t>(py) * layer.stride + static_cast<size_t>(px) * 4;
  return (p[0] | (p[1] << 8) | (p[2] << 16)) != 0;
}

bool dragLayerOf(Runtime& rt, PixelView& view) {
  const TreeNode* node = rt.app.input.dragLayer;
  const Layer* layer = layerOf(node);
  if (!layer || !layer->pixels) return false;
  // The layer's origin in the window: its position plus its ancestors' below the root.
  int64_t x = 0, y = 0;
  for (const TreeNode* n = node; n && n->parent; n = n->parent) {
    if (const Layer* l = layerOf(n)) {
      x += l->x;
      y += l->y;
    }
  }
  view = {layer->pixels, layer->width, layer->height, layer->width * 4, static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

HitTestResult dragHitTest(void* context, int window, int x, int y) {
  Runtime& rt = *static_cast<Runtime*>(context);
  PixelView layer;
  if (!validWindow(window) || !dragLayerOf(rt, layer)) return HitTestResult::Normal;
  int64_t lx = x, ly = y;
  if (window == 0) {
    // Client pixels to the game screen, as the input snapshot maps the pointer.
    const DisplayState& d = rt.display;
    const DisplayWindow& w = d.windows[0];
    lx -= d.letterboxX;
    ly -= d.letterboxY;
    if (d.presentWidth > 0 && d.presentHeight > 0 && (d.presentWidth != w.width || d.presentHeight != w.height)) {
      lx = lx * w.width / d.presentWidth;
      ly = ly * w.height / d.presentHeight;
    }
  }
  return dragTest(layer, static_cast<int>(lx), static_cast<int>(ly)) ? HitTestResult::Draggable
                                                                       : HitTestResult::Normal;
}

}  // namespace tamsel
