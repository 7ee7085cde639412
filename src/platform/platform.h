#pragma once
// The seam between the engine and the machine. The engine never calls SDL or the
// operating system itself: it calls through a Platform, whose backend is a set of
// small tables, one per area (the area_*.h headers), filled by one of two backends:
//   sdl/       windows, events, dialogs and the clock of a real desktop;
//   headless/  no window, no device, a virtual clock that only frame pacing
//              advances, dialogs written to stderr; used by tests and automation.
// Each backend has one file per area it offers. An area a backend does not offer
// is a null table, and platformOffers is the one place that answers "cannot".
// Services that are the same on both backends (files, locks, processes, text
// conversion, environment) are plain functions in the other headers of this
// folder, written once in posix/.
//
// All text crossing this interface is UTF-8; the engine converts its Shift-JIS
// text at the call (see text_encoding.h).

#include <cstdint>
#include <string>

#include "platform/area_audio.h"
#include "platform/area_clock.h"
#include "platform/area_dialogs.h"
#include "platform/area_fonts.h"
#include "platform/area_gpu.h"
#include "platform/area_input.h"
#include "platform/area_movie.h"
#include "platform/area_video.h"

namespace tamsel {

enum class PlatformArea : uint8_t { Clock, Video, Input, Dialogs, Audio, Gpu, Fonts, Movie };

// One backend: its lifetime and its area tables.
struct PlatformBackend {
  const char* name;
  bool hasDisplay;  // false: no window ever appears, no modal dialog waits for a person

  bool (*start)(Platform&, std::string& errorUtf8);
  void (*stop)(Platform&);

  const ClockArea* clock;
  const VideoArea* video;
  const InputArea* input;
  const DialogArea* dialogs;
  const AudioArea* audio;  // null: not offered
  const GpuArea* gpu;
  const FontArea* fonts;
  const MovieArea* movie;
};

struct Platform {
  const PlatformBackend* backend = nullptr;
  void* backendData = nullptr;  // owned by the backend between start and stop
};

// Whether the platform's backend offers `area`; callers of an optional area
// (audio, GPU, fonts, movies) ask this before they use its table.
bool platformOffers(const Platform& platform, PlatformArea area);

inline uint32_t platformNow(Platform& p) { return p.backend->clock->nowMs(p); }
inline void platformSleep(Platform& p, uint32_t ms) { p.backend->clock->sleepMs(p, ms); }
inline bool platformHasDisplay(const Platform& p) { return p.backend->hasDisplay; }

}  // namespace tamsel
