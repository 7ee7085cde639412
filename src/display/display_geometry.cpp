/*
 * Works out sizes and positions for showing the game picture: its fitted size in a target, a
 * matching display mode, the sizes a dragged window may take and a centred corner. The functions
 * share no state and depend only on their arguments, so they may be called in any order. Results
 * return by value or through reference parameters.
 */
#include "display/display_geometry.h"

#include <algorithm>

namespace tamsel {
namespace {

double aspectOf(int32_t width, int32_t height) {
  return height > 0 ? static_cast<double>(width) / height : 1.0;
}

// gw x th / gh, or th when gh is 0 (and likewise for the other axis).
int32_t scaled(int32_t value, int32_t numerator, int32_t divisor, int32_t whenZero) {
  // Multiplying in 64 bits before dividing keeps large sizes from overflowing and loses no
  // fraction early.
  if (divisor == 0) return whenZero;
  return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / divisor);
}

}  // namespace

FitResult fitSize(ScaleMode mode, bool forceFit, int32_t gw, int32_t gh, int32_t tw, int32_t th, int32_t monitorWidth,
                  int32_t monitorHeight) {
  // Whole multiples stay whole in a maximized window: they are what the player chose.
  if (forceFit && mode != ScaleMode::Integer) mode = ScaleMode::Fit;
  // The target is wider than the game's aspect.
  const bool wide = th <= static_cast<double>(gh) * tw / (gw == 0 ? 1 : gw);
  const FitResult widthFitted{tw, scaled(gh, tw, gw, tw), 1};
  const FitResult heightFitted{scaled(gw, th, gh, th), th, 2};
  FitResult result;
  switch (mode) {
    // For a 640x480 game in a 1920x1080 target, wide is true: Fit takes the height-fitted
    // 1440x1080, which stays inside, and Fill the width-fitted 1920x1440, which covers the target.
    case ScaleMode::Fit: result = wide ? heightFitted : widthFitted; break;
    case ScaleMode::Fill: result = wide ? widthFitted : heightFitted; break;
    case ScaleMode::Stretch: result = {tw, th, 3}; break;
    case ScaleMode::Unscaled: result = {gw, gh, 0}; break;
    case ScaleMode::Integer: {
      // The largest whole multiple that fits; a game larger than the target is fitted.
      const int32_t factor = gw > 0 && gh > 0 ? std::min(tw / gw, th / gh) : 0;
      if (factor < 1) {
        result = wide ? heightFitted : widthFitted;
      } else {
        // The same game gets factor min(3, 2) = 2, so 1280x960 with kind 2.
        result = {gw * factor, gh * factor, static_cast<uint8_t>(factor == 1 ? 0 : wide ? 2 : 1)};
      }
      break;
    }
  }
  // Just the size is replaced; scaleKind stays, so an unscaled game keeps kind 0 at half the
  // monitor.
  if (mode != ScaleMode::Fill && (result.width > monitorWidth || result.height > monitorHeight)) {
    result.width = monitorWidth / 2;
    result.height = monitorHeight / 2;
  }
  return result;
}

bool chooseFullScreenSize(const std::vector<DisplayModeInfo>& modes, int32_t monitorWidth, int32_t monitorHeight,
                          int32_t gameWidth, int32_t gameHeight, int32_t depth, int32_t& width, int32_t& height) {
  if (monitorHeight <= 0) return false;
  const int64_t aspect = static_cast<int64_t>(monitorWidth) * 1000 / monitorHeight;
  bool found = false;
  for (const DisplayModeInfo& m : modes) {
    // The truncated ratios must be equal: 1920x1080 gives 1777 but 1366x768 gives 1778, so neither
    // qualifies for the other.
    if (m.height <= 0 || static_cast<int64_t>(m.width) * 1000 / m.height != aspect) continue;
    if (m.width < gameWidth || m.height < gameHeight || m.bitsPerPixel != depth) continue;
    // width and height hold the best mode so far and are written on a match only; without one the
    // caller's values stay.
    if (!found || (m.width < width && m.height < height)) {
      width = m.width;
      height = m.height;
      found = true;
    }
  }
  return found;
}

void aspectClientSize(int32_t clientWidth, int32_t clientHeight, int32_t gameWidth, int32_t gameHeight,
                      int32_t monitorWidth, int32_t monitorHeight, int32_t& width, int32_t& height) {
  const double r = aspectOf(gameWidth, gameHeight);
  width = std::min(clientWidth, monitorWidth);
  height = std::min(clientHeight, monitorHeight);
  // With a 4:3 game, a 700x600 client becomes 700x525 and a 1000x600 client 800x600: the side that
  // is too long shrinks.
  if (height > 0 && static_cast<double>(width) / height <= r) {
    height = static_cast<int32_t>(width / r + 0.5);
  } else {
    width = static_cast<int32_t>(height * r + 0.5);
  }
}

// A 640x480 game on a 1920x1080 monitor gets 160x120 as its minimum and 1440x1080 as its maximum.
void aspectClientLimits(int32_t gameWidth, int32_t gameHeight, int32_t monitorWidth, int32_t monitorHeight,
                        int32_t& minWidth, int32_t& minHeight, int32_t& maxWidth, int32_t& maxHeight) {
  const double r = aspectOf(gameWidth, gameHeight);
  double w = monitorWidth, h = monitorHeight;
  if (w / r > h) w = r * h;
  else h = w / r;
  const double m = std::min(w, h);
  const int32_t s = std::min(gameWidth, gameHeight) / 4;
  minWidth = static_cast<int32_t>(r * s);
  minHeight = s;
  maxWidth = static_cast<int32_t>(r * m);
  maxHeight = static_cast<int32_t>(m);
}

void centreIn(const DesktopRect& area, int32_t width, int32_t height, int32_t& x, int32_t& y) {
  x = area.x + area.width / 2 - width / 2;
  y = area.y + area.height / 2 - height / 2;
}

}  // namespace tamsel
