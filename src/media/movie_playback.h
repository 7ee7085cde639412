#pragma once
// One movie file playing through the platform's movie area: its pictures drawn
// into the main window's display layer, its sound into the mixer. The movie and
// the player each own one MoviePlayback (media_state.h).
//
// Time: with a virtual clock (a headless run) the movie runs on it and the
// decoder is waited for, so a run repeats exactly; on a real clock the movie runs
// on its sound (what the output has pulled, carried on by the clock between pulls
// and after the sound ends), or on the clock when it has no sound.

#include <string>

namespace tamsel {

struct Runtime;
struct MoviePlayback;
struct ScreenRect;

// Starts the movie at `pathUtf8` from its beginning, replacing what played.
// False with `errorUtf8` when the platform cannot play it.
bool startPlayback(Runtime& rt, MoviePlayback& playback, const std::string& pathUtf8, float gain,
                   std::string& errorUtf8);

// Stops and releases the decoder and its sound; the last picture stays drawn.
void stopPlayback(Runtime& rt, MoviePlayback& playback);

bool playbackRunning(const MoviePlayback& playback);

// The amplitude factor of the sound from now on.
void setPlaybackGain(MoviePlayback& playback, float gain);

// Draws the picture due now into the display layer at `rect` (game-screen
// pixels; the part outside the screen is cut off). With `redraw` the current
// picture is drawn even when it is not new. True when the layer changed.
bool drawPlayback(Runtime& rt, MoviePlayback& playback, const ScreenRect& rect, bool redraw);

// The whole game screen is composed and presented again at the next frame (what
// a movie drew over it goes).
void recomposeScreen(Runtime& rt);

// True once the movie has played to its end (or its decoder gave up).
bool playbackFinished(Runtime& rt, MoviePlayback& playback);

}  // namespace tamsel
