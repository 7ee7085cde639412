#pragma once
// The runtime's share for movie playback and the embedded player window.
//
// One movie at a time plays over the game screen; the player is a second,
// independent area that plays over the composed screen in its own rectangle.
// Both draw through a MoviePlayback: a decoder of the platform's movie area whose
// pictures go into the main window's display layer and whose sound goes into the
// mixer as an external stream.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/area_movie.h"
#include "sound/mixer.h"

namespace tamsel {

// A rectangle in game-screen pixels as the commands set it.
struct ScreenRect {
  int64_t x = 0, y = 0, width = 0, height = 0;
};

// What the mixer's pull reads; written by the frame thread, read by the output's.
struct MovieSound {
  const MovieArea* area = nullptr;
  MovieDecoder* decoder = nullptr;
  std::atomic<float> gain{1.0f};
  std::atomic<uint64_t> framesPlayed{0};  // frames of the movie's sound pulled so far
};

struct MoviePlayback {
  MovieDecoder* decoder = nullptr;  // null: nothing plays
  StreamId stream = 0;              // the mixer's stream of the sound, 0 none
  int32_t audioRate = 0;            // the mixer's rate, 0 without sound
  bool lockstep = false;            // the virtual clock: wait for the decoder
  uint32_t startMs = 0;             // the clock when playback started
  // The audio clock: the movie time the sound had reached at the last look, and
  // the platform clock then, so that time runs on between (and after) pulls.
  int64_t audioClockMs = -1;
  uint32_t audioClockAt = 0;
  int64_t lastClockMs = 0;          // the clock never runs back
  ScreenRect drawnRect;             // where the current picture was last drawn
  bool pictureShown = false;
  std::vector<uint8_t> scratch;     // a picture that sticks out of the screen
  MovieSound sound;
};

struct MovieState {
  std::string file;             // Shift-JIS, lower case, '\' separators; "" none
  ScreenRect rect;
  int32_t volume = 256;         // 0..256
  bool open = false;            // method 0: opened; only the stop command clears it
  bool playing = false;
  MoviePlayback playback;
};

struct PlayerState {
  std::string file;
  ScreenRect rect;
  bool active = false;
  int64_t mode = 0;
  int64_t status = 0;           // no control here to give one: 0
  bool noControlSaid = false;   // the one note on stderr has been written
  MoviePlayback playback;       // the file as a movie, when the decoder opens it
};

struct MediaState {
  MovieState movie;
  PlayerState player;
  bool screenCovered = false;  // a movie covered the screen in the last frame
};

}  // namespace tamsel
