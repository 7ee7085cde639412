#pragma once
// The four window records (0 is the main window) and the display state.

#include <cstdint>
#include <string>

namespace tamsel {

struct TreeNode;

constexpr int kWindowCount = 4;

struct DisplayWindow {
  bool created = false;
  bool active = false;         // has the keyboard focus
  bool visible = false;        // the configuration's "show after the first frame" for the main window
  int32_t width = 0;           // logical size (the game screen for the main window)
  int32_t height = 0;
  int32_t clientWidth = 0;     // size of the window's drawing area on the desktop
  int32_t clientHeight = 0;
  std::string title;           // Shift-JIS
  uint8_t closeAction = 0;     // 2: close without asking
  int32_t cursorX = 0;         // cursor in logical coordinates, from the input snapshot
  int32_t cursorY = 0;
  bool cursorOutside = true;
  bool cursorFarOutside = true;
  TreeNode* displayLayer = nullptr;  // node of the window's display layer (graphics/layer.h); null until created
};

struct DisplayState {
  DisplayWindow windows[kWindowCount];
  int activeWindow = -1;       // first active window at the last input snapshot, -1 none
};

}  // namespace tamsel
