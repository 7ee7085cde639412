#pragma once
// Fonts area: the machine's installed fonts and their outlines. No backend offers
// it yet.
// A backend without it leaves its pointer null; platformOffers answers for it.

namespace tamsel {

struct Platform;

struct FontArea {};

}  // namespace tamsel
