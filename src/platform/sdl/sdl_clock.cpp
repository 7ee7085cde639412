/*
 * Gives the engine SDL's millisecond tick counter and a blocking sleep through one table.
 */
#include "platform/sdl/sdl_state.h"

namespace tamsel::sdl {
namespace {

uint32_t nowMs(Platform&) { return SDL_GetTicks(); }

void sleepMs(Platform&, uint32_t ms) { SDL_Delay(ms); }

}  // namespace

const ClockArea kClock = {
    .nowMs = nowMs,
    .sleepMs = sleepMs,
};

}  // namespace tamsel::sdl
