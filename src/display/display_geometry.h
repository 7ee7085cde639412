#pragma once
// The arithmetic of the display modes, free of any window: fitting the game screen
// into a target area, choosing a full-screen resolution, and keeping a freely
// resized window at the game's aspect. All integer arithmetic truncates toward zero.

#include <cstdint>
#include <vector>

#include "app/settings.h"
#include "platform/platform.h"

namespace tamsel {

struct FitResult {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t scaleKind = 0;  // 0 unscaled, 1 width-fitted, 2 height-fitted, 3 stretched
};

// The presented size of a gw x gh game in a tw x th target. `forceFit` (maximized
// windows) uses Fit for every mode but Integer. Integer gives the largest whole
// multiple of the game that fits (Fit when not even one does). Except with Fill, a result wider or taller
// than the monitor becomes half the monitor in each dimension.
FitResult fitSize(ScaleMode mode, bool forceFit, int32_t gw, int32_t gh, int32_t tw, int32_t th, int32_t monitorWidth,
                  int32_t monitorHeight);

// The smallest display mode with exactly the monitor's aspect (in per mille), at
// least the game's size and of the given depth; the first found wins ties. False
// when none qualifies.
bool chooseFullScreenSize(const std::vector<DisplayModeInfo>& modes, int32_t monitorWidth, int32_t monitorHeight,
                          int32_t gameWidth, int32_t gameHeight, int32_t depth, int32_t& width, int32_t& height);

// A client size dragged by the player, brought back to the game's aspect: limited
// to the monitor, then the height follows the width when the client is narrower
// than the game's aspect, else the width follows the height (rounded).
void aspectClientSize(int32_t clientWidth, int32_t clientHeight, int32_t gameWidth, int32_t gameHeight,
                      int32_t monitorWidth, int32_t monitorHeight, int32_t& width, int32_t& height);

// Client size limits of a freely resizable main window: the minimum is a quarter of
// the game's smaller side (at the game's aspect), the maximum the largest size at
// the game's aspect that fits the monitor.
void aspectClientLimits(int32_t gameWidth, int32_t gameHeight, int32_t monitorWidth, int32_t monitorHeight,
                        int32_t& minWidth, int32_t& minHeight, int32_t& maxWidth, int32_t& maxHeight);

// Top-left corner that centres a width x height window in an area.
void centreIn(const DesktopRect& area, int32_t width, int32_t height, int32_t& x, int32_t& y);

}  // namespace tamsel
