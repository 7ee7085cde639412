/*
 * Connects a movie decoder to the mixer and to the layer of window 0, with one MoviePlayback
 * holding the state between calls. Once startPlayback has opened the decoder, pulls through
 * pullMovieSound count the frames of sound delivered, and playbackClockMs turns that count into
 * the time drawPlayback and playbackFinished hand to the decoder. Pulls may come from the audio
 * output's thread, so gain and frame count are accessed atomically. stopPlayback does nothing on
 * an idle playback.
 */
#include "media/movie_playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/runtime.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

const MovieArea* movieArea(Runtime& rt) {
  return platformOffers(rt.platform, PlatformArea::Movie) ? rt.platform.backend->movie : nullptr;
}

// Counts only the frames that were sound, not the silence filled in behind them, so the movie's
// clock does not run ahead while the decoder is late. The gain likewise touches just those frames,
// two samples each.
void pullMovieSound(void* context, int16_t* stereo, int frames) {
  MovieSound& sound = *static_cast<MovieSound*>(context);
  const int real = sound.area->pullAudio(sound.decoder, stereo, frames);
  sound.framesPlayed += static_cast<uint64_t>(real);
  const float gain = sound.gain.load();
  if (gain == 1.0f) return;
  for (int i = 0; i < real * 2; ++i) stereo[i] = static_cast<int16_t>(std::lround(stereo[i] * gain));
}

// The 32-bit subtractions stay right when the tick count wraps. With sound, 22050 frames at 44100
// Hz give 500 ms; 12 ms later without a new pull the clock reads 512.
int64_t playbackClockMs(Runtime& rt, MoviePlayback& p) {
  const uint32_t now = platformNow(rt.platform);
  int64_t clock = static_cast<int64_t>(now - p.startMs);
  if (!p.lockstep && p.stream != 0 && p.audioRate > 0) {
    const int64_t audioMs = static_cast<int64_t>(p.sound.framesPlayed.load() * 1000 / static_cast<uint64_t>(p.audioRate));
    if (audioMs != p.audioClockMs) {
      p.audioClockMs = audioMs;
      p.audioClockAt = now;
    }
    clock = p.audioClockMs + static_cast<int64_t>(now - p.audioClockAt);
  }
  // A pull may report less than the time already extrapolated, say 510 after 512; the clock then
  // holds at 512 instead of stepping back.
  p.lastClockMs = std::max(p.lastClockMs, clock);
  return p.lastClockMs;
}

// The part of `rect` inside a width x height screen; false when none is.
bool visiblePart(const ScreenRect& rect, int32_t width, int32_t height, ScreenRect& visible) {
  // Script values: far-away corners would overflow the sums below.
  constexpr int64_t kFar = int64_t{1} << 40;
  if (rect.x < -kFar || rect.x > kFar || rect.y < -kFar || rect.y > kFar) return false;
  visible.x = std::max<int64_t>(rect.x, 0);
  visible.y = std::max<int64_t>(rect.y, 0);
  // With x = -10 and width 100 the visible part starts at 0 and is 90 wide.
  visible.width = std::min<int64_t>(rect.x + rect.width, width) - visible.x;
  visible.height = std::min<int64_t>(rect.y + rect.height, height) - visible.y;
  return visible.width > 0 && visible.height > 0;
}

}  // namespace

bool playbackRunning(const MoviePlayback& playback) { return playback.decoder != nullptr; }

bool startPlayback(Runtime& rt, MoviePlayback& p, const std::string& pathUtf8, float gain, std::string& errorUtf8) {
  stopPlayback(rt, p);
  const MovieArea* area = movieArea(rt);
  if (!area) {
    errorUtf8 = "this platform plays no movies";
    return false;
  }
  p.lockstep = rt.settings.headless;
  p.audioRate = rt.sound.output == SoundOutput::None ? 0 : rt.sound.mixer.outputRate;
  p.decoder = area->openMovie(pathUtf8, p.audioRate, p.lockstep, errorUtf8);
  if (!p.decoder) return false;
  p.startMs = platformNow(rt.platform);
  // No real audio time is -1, so the first clock reading always takes a fresh audioClockAt.
  p.audioClockMs = -1;
  p.lastClockMs = 0;
  p.pictureShown = false;
  p.sound.area = area;
  p.sound.decoder = p.decoder;
  p.sound.gain = gain;
  p.sound.framesPlayed = 0;
  // The stream is added last because the mixer may pull at once, and the callback needs area,
  // decoder and gain in place.
  if (p.audioRate > 0 && area->movieInfo(p.decoder).hasAudio) {
    p.stream = addExternalStream(rt.sound.mixer, ExternalStream{&p.sound, pullMovieSound});
  }
  return true;
}

void stopPlayback(Runtime& rt, MoviePlayback& p) {
  // The stream goes before the decoder, which must not be asked for sound once closed.
  if (p.stream != 0) removeExternalStream(rt.sound.mixer, p.stream);
  p.stream = 0;
  if (p.decoder) p.sound.area->closeMovie(p.decoder);
  p.decoder = nullptr;
  p.sound.decoder = nullptr;
}

void setPlaybackGain(MoviePlayback& p, float gain) { p.sound.gain = gain; }

bool drawPlayback(Runtime& rt, MoviePlayback& p, const ScreenRect& rect, bool redraw) {
  if (!p.decoder) return false;
  Layer* layer = layerOf(rt.display.windows[0].displayLayer);
  const int64_t ms = playbackClockMs(rt, p);
  ScreenRect visible;
  const bool drawable = layer && layer->pixels && rect.width > 0 && rect.height > 0 &&
                        rect.width <= kMaxLayerWidth && rect.height <= kMaxLayerWidth &&
                        visiblePart(rect, layer->width, layer->height, visible);
  const bool moved = rect.x != p.drawnRect.x || rect.y != p.drawnRect.y || rect.width != p.drawnRect.width ||
                     rect.height != p.drawnRect.height;
  const bool again = redraw || moved || !p.pictureShown;
  const int width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
  const MovieArea& area = *p.sound.area;
  // movieFinished waits until the due pictures have been made current, which takes a drawFrame
  // call even with no target.
  if (!drawable) {
    // Nothing of it shows, but the movie's time still runs on.
    area.drawFrame(p.decoder, ms, nullptr, 0, 0, 0, false);
    return false;
  }
  const int stride = layer->width * 4;
  bool drawn;
  if (visible.width == rect.width && visible.height == rect.height) {
    uint8_t* at = layer->pixels + (visible.y * layer->width + visible.x) * 4;
    drawn = area.drawFrame(p.decoder, ms, at, width, height, stride, again);
  } else {
    // The decoder scales to the full rectangle, so a clipped picture is drawn whole here and its
    // visible rows copied; at x = -10 each copy starts 10 pixels into the scratch row.
    p.scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    drawn = area.drawFrame(p.decoder, ms, p.scratch.data(), width, height, width * 4, again);
    if (drawn) {
      for (int64_t row = 0; row < visible.height; ++row) {
        const uint8_t* from = p.scratch.data() + ((visible.y - rect.y + row) * rect.width + (visible.x - rect.x)) * 4;
        std::memcpy(layer->pixels + ((visible.y + row) * layer->width + visible.x) * 4, from,
                    static_cast<size_t>(visible.width) * 4);
      }
    }
  }
  if (!drawn) return false;
  p.pictureShown = true;
  p.drawnRect = rect;
  layer->changed = 1;
  layer->presentRect = {0, 0, layer->width - 1, layer->height - 1};
  return true;
}

void recomposeScreen(Runtime& rt) {
  if (Layer* screen = layerOf(rt.display.windows[0].displayLayer)) {
    markWhole(*screen);
    screen->changed = 1;
  }
}

bool playbackFinished(Runtime& rt, MoviePlayback& p) {
  return p.decoder && p.sound.area->movieFinished(p.decoder, playbackClockMs(rt, p));
}

}  // namespace tamsel
