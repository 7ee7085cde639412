#include "media/media_startup.h"

#include "app/runtime.h"
#include "graphics/layer.h"
#include "media/movie.h"
#include "media/movie_playback.h"

namespace tamsel {

void startMedia(Runtime& rt) {
  resetScreenRect(rt, rt.media.movie.rect, {false, false, false, false});
  resetScreenRect(rt, rt.media.player.rect, {false, false, false, false});
}

bool movieCoversScreen(const Runtime& rt) {
  const MovieState& m = rt.media.movie;
  return rt.settings.movieMethod == 0 ? m.open : m.playing;
}

bool beginMovieFrame(Runtime& rt) {
  const bool covered = movieCoversScreen(rt);
  if (rt.media.screenCovered && !covered) recomposeScreen(rt);
  rt.media.screenCovered = covered;
  return covered;
}

void drawMovies(Runtime& rt) {
  MovieState& movie = rt.media.movie;
  if (playbackRunning(movie.playback)) {
    drawPlayback(rt, movie.playback, movie.rect, false);
    if (playbackFinished(rt, movie.playback)) {
      // Method 0's service stays open (the screen stays as it is) with `playing`
      // cleared; method 1's graph releases itself and `playing` stays set.
      stopPlayback(rt, movie.playback);
      if (rt.settings.movieMethod == 0) movie.playing = false;
    }
  }
  // The player's area is drawn over whatever was composed beneath it, every frame;
  // its last picture stays until PLAYERCLOSE.
  PlayerState& player = rt.media.player;
  if (playbackRunning(player.playback)) drawPlayback(rt, player.playback, player.rect, true);
}

void moviePresented(Runtime& rt) {
  if (Layer* screen = layerOf(rt.display.windows[0].displayLayer)) {
    screen->changed = 0;
    screen->presentRect = kEmptyPresentRect;
  }
}

void stopMovies(Runtime& rt) {
  stopPlayback(rt, rt.media.movie.playback);
  stopPlayback(rt, rt.media.player.playback);
}

}  // namespace tamsel
