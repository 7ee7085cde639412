#pragma once
// Audio area: one stereo output of signed 16-bit frames that pulls what it plays
// from the engine's mixer. A backend without it leaves its pointer null;
// platformOffers answers for it.

#include <cstdint>
#include <string>

namespace tamsel {

struct Platform;

// Fills `frames` interleaved stereo frames (left first). Called from the output's
// own thread on a real device, from advanceOutput on a frame-clocked sink.
using AudioPull = void (*)(void* context, int16_t* stereo, int frames);

struct AudioArea {
  // Opens the output at 44100 or 48000 Hz (whichever the machine offers; `rate`
  // receives it) and starts pulling. False with `errorUtf8` when there is no device.
  bool (*openOutput)(Platform&, AudioPull pull, void* context, int& rate, std::string& errorUtf8);
  // Stops pulling; after it returns `pull` is not called again.
  void (*closeOutput)(Platform&);
  // True: the output pulls only inside advanceOutput, so that sound keeps step with
  // the engine's frames (and a virtual clock). False: it pulls on its own clock.
  bool clockedByFrames;
  // Pulls exactly `milliseconds` of frames now, carrying the fraction of a frame to
  // the next call. Does nothing on an output with its own clock.
  void (*advanceOutput)(Platform&, uint32_t milliseconds);
};

}  // namespace tamsel
