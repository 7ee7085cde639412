// A message page: 200 characters (Japanese with some Latin) at 24 px, smooth,
// outlined (thickness 1, fill mode 1), drawn glyph by glyph into a cleared
// 1280 x 240 layer, from a cold glyph cache (every character rasterised) and from a warm one;
// against FreeType alone rendering the same 200 glyphs anti-aliased at 24 px
// (FT_Load_Char + FT_Render_Glyph) with nothing written anywhere.
//
//   cmake -S . -B build-bench -G Ninja -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   ninja -C build-bench text_bench
//   build-bench/bench/text_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/draw_kernels.h"
#include "graphics/glyphs.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "graphics/pixel_primitives.h"
#include "graphics/processor_features.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"

namespace tamsel {
namespace {

constexpr int32_t kPageWidth = 1280, kPageHeight = 240;
constexpr int32_t kGlyphSize = 24;
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// 200 characters of story text.
std::string pageText() {
  const std::string line = utf8ToCp932(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
      "ニャーニャー泣いていた事だけは記憶している。The cat said: \"Hello, world!\" ");
  std::string text;
  size_t pos = 0;
  int count = 0;
  while (count < 200) {
    if (pos >= line.size()) pos = 0;
    const size_t start = pos;
    nextCharacter(line, pos);
    text.append(line, start, pos - start);
    ++count;
  }
  return text;
}

struct Page {
  std::unique_ptr<Runtime> rt;
  TreeNode* node = nullptr;
  std::string text = pageText();

  explicit Page(PrimitiveLevel level = PrimitiveLevel::Avx2) {
    std::string error;
    rt = createRuntime(headlessBackend(), "/tmp", error);
    if (!primitiveLevelAvailable(detectProcessor(), level)) level = PrimitiveLevel::Reference;
    bindDrawKernels(rt->graphics.drawKernels, level);
    rt->display.windows[0].width = kPageWidth;
    rt->display.windows[0].height = kPageHeight;
    buildLayerTree(*rt);
    buildFontList(*rt);
    node = createNode(*rt, rt->graphics.layerRoot, "W0/page", kMatchNonGroup, 1);
    Layer* layer = createLayerRecord(*rt, node);
    layer->width = kPageWidth;
    layer->height = kPageHeight;
    layer->pixels = allocatePixels(*rt, nullptr, kPageWidth, kPageHeight, "page");
  }

  // The page as the message display lays it out: left to right, 26 px lines.
  void draw(int32_t thickness = 1) {
    int64_t x = 2, y = 2;
    for (size_t pos = 0; pos < text.size();) {
      const uint16_t character = nextCharacter(text, pos);
      if (x + kGlyphSize + 2 >= kPageWidth) {
        x = 2;
        y += kGlyphSize + 2;
      }
      x += drawGlyph(*rt, 0, character, 0xFFFFFF, 0xC0C0FF, kGlyphSize, kGlyphSize, 0, 1, thickness, x, y, 1, node);
    }
  }

  // A new page: the layer cleared, as the message display's page step leaves it.
  void clear() {
    Layer* layer = layerOf(node);
    std::fill(layer->pixels, layer->pixels + static_cast<size_t>(kPageWidth) * kPageHeight * 4, 0);
  }

  void emptyCache() {
    for (SlotRaster& raster : rt->graphics.glyphs.rasters) raster.key = GlyphCacheKey{};
  }
};

void BM_PageColdCache(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    state.PauseTiming();
    page.emptyCache();
    page.clear();
    state.ResumeTiming();
    page.draw();
  }
}
BENCHMARK(BM_PageColdCache)->Unit(benchmark::kMillisecond);

// Argument: the kernel level (0 plain, 1 SSE2, 2 AVX2).
void BM_PageWarmCache(benchmark::State& state) {
  const auto level = static_cast<PrimitiveLevel>(state.range(0));
  if (!primitiveLevelAvailable(detectProcessor(), level)) {
    state.SkipWithError("this processor lacks the level");
    return;
  }
  Page page(level);
  page.draw();
  for (auto _ : state) {
    state.PauseTiming();
    page.clear();
    state.ResumeTiming();
    page.draw();
  }
}
BENCHMARK(BM_PageWarmCache)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same page without the outline: one placement per glyph instead of nine.
void BM_PageWarmCacheNoOutline(benchmark::State& state) {
  Page page;
  page.draw(0);
  for (auto _ : state) {
    state.PauseTiming();
    page.clear();
    state.ResumeTiming();
    page.draw(0);
  }
}
BENCHMARK(BM_PageWarmCacheNoOutline)->Unit(benchmark::kMillisecond);

void BM_FreeTypeAloneAntialiased(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kIpaGothic, 0, &face) != 0) {
    state.SkipWithError("IPA Gothic is not installed");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kGlyphSize);
  std::vector<uint32_t> codepoints;
  const std::string text = cp932ToUtf8(pageText());
  for (size_t i = 0; i < text.size();) {
    const auto* u = reinterpret_cast<const unsigned char*>(text.data() + i);
    uint32_t c = u[0];
    int length = 1;
    if (c >= 0xE0) c = ((c & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F), length = 3;
    else if (c >= 0xC0) c = ((c & 0x1F) << 6) | (u[1] & 0x3F), length = 2;
    codepoints.push_back(c);
    i += static_cast<size_t>(length);
  }
  for (auto _ : state) {
    for (const uint32_t c : codepoints) {
      FT_Load_Char(face, c, FT_LOAD_DEFAULT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeAloneAntialiased)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
