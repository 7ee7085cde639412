// The player's notice is drawn over a copy of the presented picture for a second.
#include "display/player_notice.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "platform/headless/headless_backend.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

// Follows one notice from its appearance to its end on the headless clock. Without a notice
// withPlayerNotice returns the caller's own pixels, and with one a different buffer, so comparing
// the pointers tells the two apart. playerNoticeChanged reports the appearance and the end once
// each.
TEST(PlayerNotice, DrawnOverACopyForASecond) {
  TempFolder folder;
  auto rt = headlessRuntime(folder.path());
  buildFontList(*rt);
  std::vector<uint32_t> game(200 * 100, 0xFF000000u);
  const PixelView picture{reinterpret_cast<const uint8_t*>(game.data()), 200, 100, 200 * 4, 0, 0};
  EXPECT_EQ(picture.pixels, withPlayerNotice(*rt, picture).pixels);
  EXPECT_FALSE(playerNoticeChanged(*rt));

  showPlayerNotice(*rt, "Sound off");
  EXPECT_TRUE(playerNoticeChanged(*rt));
  // The call before has used up the change, so asking again without a new one gives false.
  EXPECT_FALSE(playerNoticeChanged(*rt));
  const PixelView shown = withPlayerNotice(*rt, picture);
  ASSERT_NE(picture.pixels, shown.pixels);
  const auto pixelAt = [](const PixelView& v, int x, int y) {
    return reinterpret_cast<const uint32_t*>(v.pixels + y * v.stride)[x];
  };
  EXPECT_EQ(kFaceColour, pixelAt(shown, 10, 100 - 12)) << "the panel at the bottom left";
  EXPECT_EQ(0xFF000000u, pixelAt(shown, 199, 0)) << "the rest of the picture";
  for (uint32_t pixel : game) ASSERT_EQ(0xFF000000u, pixel) << "the game's picture is never drawn on";

  // Advancing by exactly the display time is enough: at that moment the notice is already over.
  headlessAdvanceClock(rt->platform, kPlayerNoticeMs);
  EXPECT_TRUE(playerNoticeChanged(*rt));
  EXPECT_EQ(picture.pixels, withPlayerNotice(*rt, picture).pixels);
}

}  // namespace
}  // namespace tamsel::test
