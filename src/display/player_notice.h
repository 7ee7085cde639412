#pragma once
// A short line for the player over the game screen ("Screenshot saved", "Sound
// off") for a second. It is drawn into a copy of the main window's picture as it is
// presented, never into the game's layers, so neither the game nor its snapshots
// see it.

#include <cstdint>
#include <string>

#include "display/pixel_view.h"
#include "display/widgets.h"

namespace tamsel {

struct Runtime;

struct PlayerNotice {
  std::string text;        // Shift-JIS; empty when none is showing
  uint32_t until = 0;      // clock time it goes away
  Canvas canvas;           // the picture with the notice over it
};

constexpr uint32_t kPlayerNoticeMs = 1000;

// Shows `textUtf8` from now on, in place of one already showing.
void showPlayerNotice(Runtime& rt, const std::string& textUtf8);

// True when the notice appeared or went away since the last present: the main
// window must be presented again even when its picture did not change.
bool playerNoticeChanged(Runtime& rt);

// `picture` itself, or a copy of it with the notice drawn over it while one shows.
PixelView withPlayerNotice(Runtime& rt, const PixelView& picture);

}  // namespace tamsel
