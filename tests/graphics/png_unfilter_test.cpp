/*
 * Compares the SSE2 row unfilters with the reference ones, byte for byte. Two tables are bound,
 * one per level, and the four filter slots are reached through pointers to members, so one loop
 * body serves them all. Both forms get the same input row and the same prior row, and only their
 * outputs are compared.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/png_unfilter.h"
#include "graphics/processor_features.h"

namespace tamsel {
namespace {

// Every vector slot against the reference on random rows: each pixel size, short,
// odd and long rows, bytes biased to 0x00 and 0xFF; a failure names its seed.
TEST(PngUnfilter, VectorFormsGiveTheReferenceBytes) {
  if (!primitiveLevelAvailable(detectProcessor(), PrimitiveLevel::Sse2)) GTEST_SKIP() << "no SSE2";
  PngUnfilterTable plain, vector;
  bindPngUnfilterTable(plain, PrimitiveLevel::Reference);
  bindPngUnfilterTable(vector, PrimitiveLevel::Sse2);
  const std::pair<const char*, PngUnfilterRow PngUnfilterTable::*> slots[] = {
      {"sub", &PngUnfilterTable::sub},
      {"up", &PngUnfilterTable::up},
      {"average", &PngUnfilterTable::average},
      {"paeth", &PngUnfilterTable::paeth}};
  uint32_t seed = 0;
  for (const auto& [slotName, slot] : slots) {
    for (size_t bpp = 1; bpp <= 4; ++bpp) {
      for (size_t pixels : {0, 1, 2, 7, 8, 9, 33, 1001}) {
        for (int round = 0; round < 8; ++round) {
          // The generator starts afresh in each round, so the reported seed and the row length are
          // enough to rebuild both rows.
          std::mt19937 random(++seed);
          const size_t length = pixels * bpp;
          auto randomBytes = [&] {
            std::vector<uint8_t> bytes(length);
            for (uint8_t& b : bytes) {
              const uint32_t r = random() % 8;
              b = r == 0 ? 0x00 : r == 1 ? 0xFF : static_cast<uint8_t>(random());
            }
            return bytes;
          };
          const std::vector<uint8_t> in = randomBytes(), prior = randomBytes();
          // Both outputs have one extra byte preset to 0xA5, so a form that writes a different
          // value just past the row fails the comparison. With 0 pixels this byte is all that is
          // compared.
          std::vector<uint8_t> expected(length + 1, 0xA5), actual(length + 1, 0xA5);
          (plain.*slot)(in.data(), expected.data(), prior.data(), length, bpp);
          (vector.*slot)(in.data(), actual.data(), prior.data(), length, bpp);
          ASSERT_EQ(expected, actual) << slotName << ", " << bpp << " bytes per pixel, " << pixels
                                      << " pixels, seed " << seed;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tamsel
