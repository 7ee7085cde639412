// The areas a backend offers, and the one answer for those it does not.
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace tamsel {
namespace {

TEST(PlatformAreas, BothBackendsOfferTheSameAreasAndNoGpuYet) {
  struct Case {
    PlatformArea area;
    bool offered;
  };
  const Case cases[] = {
      {PlatformArea::Clock, true}, {PlatformArea::Video, true}, {PlatformArea::Input, true},
      {PlatformArea::Dialogs, true}, {PlatformArea::Audio, true}, {PlatformArea::Gpu, false},
      {PlatformArea::Fonts, true}, {PlatformArea::Movie, true},
  };
  for (const PlatformBackend* backend : {&headlessBackend(), &sdlBackend()}) {
    Platform platform;
    platform.backend = backend;
    for (const Case& c : cases) {
      EXPECT_EQ(platformOffers(platform, c.area), c.offered)
          << backend->name << " area " << static_cast<int>(c.area);
    }
  }
}

TEST(PlatformAreas, APlatformWithoutBackendOffersNothing) {
  const Platform platform;
  EXPECT_FALSE(platformOffers(platform, PlatformArea::Clock));
  EXPECT_FALSE(platformOffers(platform, PlatformArea::Audio));
}

}  // namespace
}  // namespace tamsel
