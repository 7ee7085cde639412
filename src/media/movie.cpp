/*
 * Keeps one movie's name, volume and flags and turns each command into calls on its playback.
 * Opening only stores the name; playing then finds the path and starts the playback at the stored
 * volume. The method setting chooses the volume scale, the failure codes and whether a successful
 * play sets the open flag, while the playing flag is only ever cleared here.
 */
#include "media/movie.h"

#include <cstdio>

#include "app/runtime.h"
#include "media/movie_playback.h"
#include "platform/files.h"
#include "resource/loose_files.h"
#include "shared/sjis.h"
#include "sound/sound_laws.h"

namespace tamsel {
namespace {

constexpr uint8_t kMethodMediaControl = 0;

float movieGain(uint8_t method, int32_t volume) {
  const int32_t level = movieVolumeLevel(method, volume);
  // Method 0's level is linear: volume 128 gives level 500 and a gain of 0.5.
  return method == kMethodMediaControl ? static_cast<float>(level) / 1000.0f : attenuationGain(level);
}

}  // namespace

std::string foldMovieName(std::string_view name) {
  std::string folded = foldAsciiLower(name);
  slashesToBackslashes(folded);
  return folded;
}

bool gameFileReadable(Runtime& rt, std::string_view name) {
  const std::string path = findLoosePath(rt, name);
  std::FILE* file = path.empty() ? nullptr : openRegularFile(path);
  if (!file) return false;
  std::fclose(file);
  return true;
}

int movieFileKind(Runtime& rt, std::string_view name) {
  const std::string path = findLoosePath(rt, foldMovieName(name));
  std::FILE* file = path.empty() ? nullptr : openRegularFile(path);
  if (!file) return 0;
  // Zeroed because a short file fills only part of it; an empty file that opens therefore ends as
  // 255, not 0.
  uint8_t head[5] = {};
  (void)std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const bool packHeader = head[0] == 0x00 && head[1] == 0x00 && head[2] == 0x01 && head[3] == 0xBA;
  if (packHeader && (head[4] >> 4) == 0x2) return 1;
  if (packHeader && (head[4] >> 6) == 0x1) return 2;
  return 255;
}

void resetScreenRect(const Runtime& rt, ScreenRect& rect, const std::array<bool, 4>& given) {
  if (!given[0]) rect.x = 0;
  if (!given[1]) rect.y = 0;
  if (!given[2]) rect.width = rt.settings.screenWidth;
  if (!given[3]) rect.height = rt.settings.screenHeight;
}

int32_t movieVolumeLevel(uint8_t method, int32_t volume) {
  if (method == kMethodMediaControl) return volume * 1000 / 256;
  return volumeAttenuation(volume);
}

void openMovie(Runtime& rt, const std::string& file) {
  MovieState& m = rt.media.movie;
  stopPlayback(rt, m.playback);
  m.file = file;
  // The open flag is left alone, so under method 0 a covered screen stays covered until
  // closeMovie.
  m.playing = false;
}

void setMovieVolume(Runtime& rt, int32_t volume) {
  MovieState& m = rt.media.movie;
  // Stored as well as applied, since playMovie works out the starting gain from it.
  m.volume = volume;
  setPlaybackGain(m.playback, movieGain(rt.settings.movieMethod, volume));
}

int playMovie(Runtime& rt) {
  MovieState& m = rt.media.movie;
  const uint8_t method = rt.settings.movieMethod;
  stopPlayback(rt, m.playback);
  if (m.file.empty()) return method == kMethodMediaControl ? kMovieNothingPlays : kMovieNoName;
  const std::string path = findLoosePath(rt, m.file);
  std::string error;
  if (path.empty() || !startPlayback(rt, m.playback, path, movieGain(method, m.volume), error)) {
    return method == kMethodMediaControl ? kMovieNothingPlays : kMovieFailed;
  }
  if (method == kMethodMediaControl) m.open = true;
  return kMoviePlayed;
}

void stopMovie(Runtime& rt) { stopPlayback(rt, rt.media.movie.playback); }

void closeMovie(Runtime& rt) {
  MovieState& m = rt.media.movie;
  stopPlayback(rt, m.playback);
  m.file.clear();
  m.playing = false;
  // With both flags down movieCoversScreen turns false, and the next beginMovieFrame recomposes
  // the game screen if the last frame was covered.
  m.open = false;
  m.volume = 256;
}

}  // namespace tamsel
