#pragma once
// Keys that belong to the player whatever the game does with its keys: a
// screenshot (F12, Alt+S), full screen (F11; Alt+Enter stays the game's system key),
// the window at 1x..4x the game size (Alt+1..4), sound off and on (Ctrl+M), and a
// way out (Ctrl+Q asks, then quits whatever close action the game chose).

#include <string>

namespace tamsel {

struct Runtime;

// Handles `vk` (with the combined modifier codes) when it is one of the player's
// keys; false when the key is the game's.
bool handlePlayerKey(Runtime& rt, int vk, bool alt, bool ctrl);

// Writes the game screen as a PNG into the player's pictures folder (tamsel/
// inside it) and says where on stderr; returns the path, "" when it could not.
std::string takeScreenshot(Runtime& rt);

}  // namespace tamsel
