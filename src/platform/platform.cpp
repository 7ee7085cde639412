/*
 * Tells whether a platform's backend supplies a given area, by testing the matching table pointer
 * for null; a platform without a backend offers nothing.
 */
#include "platform/platform.h"

namespace tamsel {

bool platformOffers(const Platform& platform, PlatformArea area) {
  const PlatformBackend* b = platform.backend;
  if (!b) return false;
  switch (area) {
    case PlatformArea::Clock: return b->clock != nullptr;
    case PlatformArea::Video: return b->video != nullptr;
    case PlatformArea::Input: return b->input != nullptr;
    case PlatformArea::Dialogs: return b->dialogs != nullptr;
    case PlatformArea::Audio: return b->audio != nullptr;
    case PlatformArea::Gpu: return b->gpu != nullptr;
    case PlatformArea::Fonts: return b->fonts != nullptr;
    case PlatformArea::Movie: return b->movie != nullptr;
  }
  // Reached only by an area value outside the cases above.
  return false;
}

}  // namespace tamsel
