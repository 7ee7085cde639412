// Composition of group layers, masks, and the worker pool's row split.

#include <algorithm>
#include <mutex>

#include "graphics/compositor.h"
#include "layer_fixture.h"
#include "pixel_model.h"

namespace tamsel::test {
namespace {

class CompositorTest : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    rt->graphics.workers->splitThreshold = 0;
  }

  // Fills the screen with a value the compositor never writes by itself.
  void scribble() { rt->graphics.primitives.fillWords(screen().pixels, kScreenWidth * kScreenHeight * 4, 0xDEADBEEF); }

  void dirty(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    screen().dirtyRect = {left, top, right, bottom};
    screen().needsCompose = 1;
  }

  int compose() { return composeLayer(*rt, w0, false); }
};

TEST_F(CompositorTest, AnEmptyGroupBecomesTransparentBlackWithinTheClippedDirtyRectangle) {
  scribble();
  dirty(-5, 2, 3, 100);
  ASSERT_EQ(compose(), 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x <= 3 && y >= 2;
      ASSERT_EQ(pixel(screen(), x, y), inside ? 0u : 0xDEADBEEFu) << x << "," << y;
    }
  }
  const LayerRect& present = screen().presentRect;
  EXPECT_EQ(present.left, 0);  // presentAll of the new layer: the whole layer
  EXPECT_EQ(present.right, kScreenWidth - 1);
  EXPECT_EQ(screen().useAlpha, 1);
}

TEST_F(CompositorTest, AnOpaqueNormalChildCoveringTheDirtyAreaHidesTheOnesBelow) {
  // Below: a child whose mask layer has the wrong size, an error if it were reached.
  Layer* hidden = image("W0/hidden", 0, 0, 10, 10, 0xFF0000FF, 0);
  image("W0/wrongmask", 0, 0, 3, 3, 0, 0);
  hidden->maskLayerName = "wrongmask";
  hidden->maskLevel = 100;
  image("W0/cover", 0, 0, 10, 10, 0xFF00FF00, 1);
  Layer* top = image("W0/top", 2, 2, 2, 2, 0x80FF0000, 2);
  top->useAlpha = 1;
  scribble();
  dirty(1, 1, 8, 8);
  ASSERT_EQ(compose(), 0);
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(pixel(screen(), 1, 1), 0xFF00FF00u);
  EXPECT_EQ(pixel(screen(), 9, 9), 0xDEADBEEFu);  // outside the dirty area
  // The alpha child over the cover: half of red over green, destination alpha kept.
  EXPECT_EQ(pixel(screen(), 2, 2), 0xFF807E00u);
}

TEST_F(CompositorTest, MasksAreSizeCheckedAndFollowTheirLevel) {
  Layer* mask = image("W0/m", 0, 0, 4, 1, 0);
  setPixel(*mask, 0, 0, 0x00);  // blue 0: below the threshold
  setPixel(*mask, 1, 0, 0xFF);  // blue 255: drawn
  Layer* child = image("W0/c", 0, 0, 4, 1, 0xFFFFFFFF, 1);
  child->maskLayerName = "m";
  child->maskSoftness = 256;
  mask->visible = 0;

  struct Case {
    const char* maskName;
    int16_t maskLevel;
    uint32_t pixel0, pixel1;
  };
  const Case cases[] = {
      {"m", 128, 0x00000000, 0x00FFFFFF},        // hard edge: only the bright mask pixel draws (alpha kept)
      {"m", 256, 0xFFFFFFFF, 0xFFFFFFFF},        // level 256 ignores the mask
      {"missing", 128, 0xFFFFFFFF, 0xFFFFFFFF},  // a missing mask layer draws unmasked
      {"missing", 0, 0x00000000, 0x00000000},    // ... but level 0 draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.maskName) + " level " + std::to_string(c.maskLevel));
    child->maskLayerName = c.maskName;
    child->maskLevel = c.maskLevel;
    dirty(0, 0, 3, 0);
    ASSERT_EQ(compose(), 0);
    EXPECT_EQ(pixel(screen(), 0, 0), c.pixel0);
    EXPECT_EQ(pixel(screen(), 1, 0), c.pixel1);
  }

  child->maskLayerName = "m";
  child->maskLevel = 128;
  child->width = 3;  // the mask no longer matches the child's size
  dirty(0, 0, 3, 0);
  EXPECT_EQ(compose(), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{100310});
}

TEST_F(CompositorTest, GroupChildrenAreComposedFirstAndDrawnOpaque) {
  Layer* g = group("W0/g", 4, 4, 6, 6);
  Layer* inner = image("W0/g/i", 1, 1, 2, 2, 0x00102030);  // alpha 0, but the group draws opaque
  inner->blendMode = static_cast<uint8_t>(BlendMode::Add);
  scribble();
  dirty(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  ASSERT_EQ(compose(), 0);
  EXPECT_EQ(g->useAlpha, 0);
  EXPECT_EQ(pixel(screen(), 5, 5), 0x00102030u);
  EXPECT_EQ(pixel(screen(), 4, 4), 0u);
  EXPECT_EQ(pixel(screen(), 3, 3), 0u);
}

// A random tree composed with 1, 2 and 5 workers and with every primitive level:
// the same bytes every time, but for the alpha blend at full opacity, which the
// vector levels give in its grouped form (so they agree with each other).
TEST_F(CompositorTest, ResultsDoNotDependOnWorkersOrVectorLevel) {
  RowRandom random(20240601);
  group("W0/g", 3, -2, 25, 20, 5);
  image("W0/m", 0, 0, 12, 9, 0, 0);
  for (int i = 0; i < 12; ++i) {
    const std::string path = (i % 3 == 0 ? "W0/g/l" : "W0/l") + std::to_string(i);
    Layer* l = image(path, random.below(40) - 8, random.below(30) - 8, 12, 9, 0, random.below(4));
    random.fill(l->pixels, 12 * 9 * 4);
    l->blendMode = static_cast<uint8_t>(random.below(kBlendModeCount));
    l->opacity = static_cast<int16_t>(random.below(3) == 0 ? 256 : 1 + random.below(256));
    l->useAlpha = static_cast<uint8_t>(random.below(2));
    if (i % 4 == 1 && path.rfind("W0/l", 0) == 0) {
      l->maskLayerName = "m";
      l->maskLevel = static_cast<int16_t>(1 + random.below(255));
      l->maskSoftness = static_cast<int16_t>(random.below(257));
    }
  }
  random.fill(layerOf(node("W0/m"))->pixels, 12 * 9 * 4);

  std::vector<uint8_t> reference, vector;
  for (PrimitiveLevel level : availableLevels()) {
    bindPrimitiveTable(rt->graphics.primitives, level);
    std::vector<uint8_t>& first = level == PrimitiveLevel::Reference ? reference : vector;
    for (int workers : {1, 2, 5}) {
      SCOPED_TRACE(std::string(levelName(level)) + " workers " + std::to_string(workers));
      startWorkers(*rt->graphics.workers, workers);
      scribble();
      for (const char* path : {"W0", "W0/g"}) markWhole(*layerOf(node(path, kMatchGroup)));
      ASSERT_EQ(compose(), 0);
      if (first.empty()) first = screenBytes();
      else ASSERT_EQ(screenBytes(), first);
    }
  }
  stopWorkers(*rt->graphics.workers);
  EXPECT_NE(reference, std::vector<uint8_t>(reference.size(), 0));
}

// Records which part drew which rows.
struct RowLog {
  std::mutex mutex;
  std::vector<std::pair<int, int>> parts;  // (firstRow, endRow) by part index
};

TEST(WorkerPool, SplitsRowsIntoPartsAndWritesEachRowOnce) {
  WorkerPool pool;
  pool.splitThreshold = 0;
  static RowLog log;
  for (int workers : {1, 2, 3}) {
    startWorkers(pool, workers);
    for (int rows : {0, 1, 7, 10}) {
      SCOPED_TRACE("workers " + std::to_string(workers) + " rows " + std::to_string(rows));
      log.parts.assign(static_cast<size_t>(workers), {-1, -1});
      WorkerJob job;
      job.kind = 99;
      job.firstRow = 100;
      job.endRow = 100 + rows;
      job.width = 5;
      runJob(pool, job, [](const WorkerJob& part) {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.parts[static_cast<size_t>(part.workerIndex)] = {part.firstRow, part.endRow};
      });
      if (rows == 0) continue;
      int next = 100;
      for (int k = 0; k < workers; ++k) {
        EXPECT_EQ(log.parts[k].first, next);
        next = log.parts[k].second;
      }
      EXPECT_EQ(next, 100 + rows);
      if (workers == 2 && rows == 7) {
        EXPECT_EQ(log.parts[0].second - log.parts[0].first, 3);
      }
    }
  }
  stopWorkers(pool);
}

}  // namespace
}  // namespace tamsel::test
