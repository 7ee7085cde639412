/*
 * Checks that kinds without an image decoder fail with a single code: 100220 for Psd, although the
 * bytes begin with its signature, and 100030 for audio and unknown kinds.
 */
#include <gtest/gtest.h>

#include "graphics/image_test_support.h"

namespace tamsel {
namespace {

using ImageDecodeTest = test::ImageDecodeTest;

TEST_F(ImageDecodeTest, KindsThatAreNoImageAndPsdAreRefused) {
  for (auto [kind, code] : {std::pair{MediaKind::Psd, 100220u}, std::pair{MediaKind::Wav, 100030u},
                            std::pair{MediaKind::OggVorbis, 100030u}, std::pair{MediaKind::Unknown, 100030u}}) {
    resetEngine();
    EXPECT_EQ(-1, decode(kind, {'8', 'B', 'P', 'S', 0, 1}));
    EXPECT_EQ(std::vector<uint32_t>{code}, codes());
  }
}

}  // namespace
}  // namespace tamsel
