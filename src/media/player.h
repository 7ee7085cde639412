#pragma once
// The embedded player window. This platform has no player control: the state is
// kept and the queries answer as for a player without one. A file the movie
// decoder can open plays in the player's rectangle over the composed screen;
// anything else leaves the area showing the game, with one note on stderr.

namespace tamsel {

struct Runtime;

// Opens the player for the stored file and rectangle; `active` is set.
void createPlayer(Runtime& rt);
// Releases the player and clears its file, flag, mode and status.
void destroyPlayer(Runtime& rt);

}  // namespace tamsel
