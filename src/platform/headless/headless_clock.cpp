#include "platform/headless/headless_state.h"

namespace tamsel::headless {
namespace {

uint32_t nowMs(Platform& p) { return data(p).clock; }

// Nothing sleeps: time passes only because the engine said it waits.
void sleepMs(Platform& p, uint32_t ms) { data(p).clock += ms; }

}  // namespace

const ClockArea kClock = {
    .nowMs = nowMs,
    .sleepMs = sleepMs,
};

}  // namespace tamsel::headless
