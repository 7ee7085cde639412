#pragma once
// Movie playback's part of the frame and of shut-down.

namespace tamsel {

struct Runtime;

// The movie's and the player's rectangles start as the whole game screen.
void startMedia(Runtime& rt);

// True while a movie covers the game screen (frames neither compose nor present
// the game; the movie's pictures are presented instead).
bool movieCoversScreen(const Runtime& rt);

// At each frame before composing: whether a movie covers the screen this frame.
// When a cover has just ended, the whole game screen is composed again.
bool beginMovieFrame(Runtime& rt);

// Once per drawn frame, after composing: the movie's and the player's pictures due
// now go into the display layer, and a movie that has reached its end ends as its
// method says.
void drawMovies(Runtime& rt);

// After a covered frame presented the movie: the display layer counts as
// presented (the rest of the layer tree keeps its marks for later).
void moviePresented(Runtime& rt);

// Shut-down: every playback is released.
void stopMovies(Runtime& rt);

}  // namespace tamsel
