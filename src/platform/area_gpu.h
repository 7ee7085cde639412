#pragma once
// GPU area: accelerated drawing contexts. No backend offers it yet.
// A backend without it leaves its pointer null; platformOffers answers for it.

namespace tamsel {

struct Platform;

struct GpuArea {};

}  // namespace tamsel
