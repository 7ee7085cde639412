#pragma once
// Movie playback's part of the frame and of shut-down.

namespace tamsel {

struct Runtime;

// True while a movie covers the game screen (frames neither compose nor present).
bool movieCoversScreen(const Runtime& rt);

void stopMovies(Runtime& rt);

}  // namespace tamsel
