#pragma once
// Movie area: a video service that decodes a movie file on a thread of its own
// and hands out its pictures and its sound. Both backends offer the same
// implementation (movie/); a backend without it leaves its pointer null and
// platformOffers answers for it.
//
// A MovieDecoder belongs to the caller between openMovie and closeMovie. Its
// thread reads the file, decodes the first video and the first audio stream and
// keeps a small queue of pictures and a few seconds of sound ready. Times are
// milliseconds from the movie's start.
//
// Lockstep: with `lockstep` set, drawFrame, pullAudio and movieFinished wait for
// the decoder until it has produced what the call needs, has ended, or holds as
// much as it may hold ahead. Their answers then depend only on the file and on
// the times and amounts asked for, never on how fast the thread ran, so a run on
// a virtual clock repeats exactly. Without it they answer at once with what is
// ready (a real clock must not wait for a slow decoder).
//
// drawFrame is called from one thread (the frames'); pullAudio may be called from
// another (the audio output's). Neither may be called after closeMovie.

#include <cstdint>
#include <string>

namespace tamsel {

struct MovieDecoder;

struct MovieInfo {
  int width = 0;       // of the video stream; 0 without one
  int height = 0;
  bool hasVideo = false;
  bool hasAudio = false;
};

struct MovieArea {
  // Opens `pathUtf8` and starts decoding. `audioRate` is the rate of the stereo
  // signed 16-bit sound pullAudio delivers; 0 leaves the sound undecoded. Null,
  // with `errorUtf8` saying why, when the file holds neither a video nor an audio
  // stream that can be decoded.
  MovieDecoder* (*openMovie)(const std::string& pathUtf8, int audioRate, bool lockstep, std::string& errorUtf8);
  // Stops the thread and frees everything; null is allowed.
  void (*closeMovie)(MovieDecoder*);
  MovieInfo (*movieInfo)(MovieDecoder*);

  // Makes the picture due at `ms` (the last one whose time is not after `ms`) the
  // current one. When it is a different picture than at the last call, or when
  // `redraw` is set, draws it scaled to width x height into `bgra` (bytes blue,
  // green, red, alpha 255; rows `stride` bytes apart) and returns true. False
  // when nothing was drawn (no new picture, no picture yet, no video).
  bool (*drawFrame)(MovieDecoder*, int64_t ms, uint8_t* bgra, int width, int height, int stride, bool redraw);

  // Writes `frames` stereo frames (left first) of the movie's sound in order,
  // silence where none is ready or the sound has ended; returns how many frames
  // were sound.
  int (*pullAudio)(MovieDecoder*, int16_t* stereo, int frames);

  // True when the decoder has ended (end of the file, or a decoding error that
  // ends it), every picture due by `ms` has been made current, the last one has
  // been shown for its duration and every sample has been pulled.
  bool (*movieFinished)(MovieDecoder*, int64_t ms);
};

}  // namespace tamsel
