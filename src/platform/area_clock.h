#pragma once
// Clock area: time as the engine sees it. A backend's clock may be real or
// virtual (the headless clock moves only when the engine sleeps). Processes
// (process.h) belong to this area too but are the same on every backend, so they
// are plain functions.

#include <cstdint>

namespace tamsel {

struct Platform;

// Milliseconds on a monotonic clock, wrapping at 2^32 like a 32-bit tick count.
struct ClockArea {
  uint32_t (*nowMs)(Platform&);
  void (*sleepMs)(Platform&, uint32_t milliseconds);
};

}  // namespace tamsel
