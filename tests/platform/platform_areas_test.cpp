// The areas a backend offers, and the one answer for those it does not.
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace tamsel {
namespace {

TEST(PlatformAreas, BothBackendsOfferTheSameAreasButOnlyTheDesktopHasAGpu) {
  struct Case {
    PlatformArea area;
    bool headless;
    bool sdl;
  };
  const Case cases[] = {
      {PlatformArea::Clock, true, true},   {PlatformArea::Video, true, true}, {PlatformArea::Input, true, true},
      {PlatformArea::Dialogs, true, true}, {PlatformArea::Audio, true, true}, {PlatformArea::Gpu, false, true},
      {PlatformArea::Fonts, true, true},   {PlatformArea::Movie, true, true},
  };
  // The backend's address also picks the expected column, so this relies on sdlBackend() giving
  // the same object at each call. Gpu is the one row where the two columns differ.
  for (const PlatformBackend* backend : {&headlessBackend(), &sdlBackend()}) {
    Platform platform;
    platform.backend = backend;
    for (const Case& c : cases) {
      EXPECT_EQ(platformOffers(platform, c.area), backend == &sdlBackend() ? c.sdl : c.headless)
          << backend->name << " area " << static_cast<int>(c.area);
    }
  }
}

TEST(PlatformAreas, APlatformWithoutBackendOffersNothing) {
  // A default Platform is expected to have no backend, so platformOffers must answer false for it
  // rather than look an area up.
  const Platform platform;
  EXPECT_FALSE(platformOffers(platform, PlatformArea::Clock));
  EXPECT_FALSE(platformOffers(platform, PlatformArea::Audio));
}

}  // namespace
}  // namespace tamsel
