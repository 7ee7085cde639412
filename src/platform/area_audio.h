#pragma once
// Audio area: sound output. No backend offers it yet.
// A backend without it leaves its pointer null; platformOffers answers for it.

namespace tamsel {

struct Platform;

struct AudioArea {};

}  // namespace tamsel
