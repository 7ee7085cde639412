/*
 * Copies a layer's pixels into tiles kept by another layer, and later draws those tiles into a new
 * screen-sized picture that becomes that other layer's pixels. A paste splits width and height
 * separately, and the two lists of sides form a grid stored row by row. A capture draws from the
 * stored copies, so the source layer may change in between. With no tiles, or at opacity 0, it
 * still replaces the pixels with plain black.
 */
#include "graphics/sprite_tiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/runtime.h"
#include "graphics/blend_kernels.h"
#include "graphics/layer.h"
#include "resource/error_report.h"
#include "shared/engine_texts.h"
#include "shared/text_format.h"

namespace tamsel {
namespace {

constexpr int32_t kLargestTileSide = 8192;
constexpr int32_t kSmallestTileSide = 16;

// The largest tile side the card takes; the GPU area's answer when it gave one.
int32_t largestTileSide(const Runtime& rt) {
  const int32_t card = rt.display.gpuLargestTexture;
  return card > 0 && card < kLargestTileSide ? std::max(card, kSmallestTileSide) : kLargestTileSide;
}

// Hundredths of a pixel to the nearest whole pixel (halves up), without overflow.
int64_t nearestPixel(int64_t hundredths) {
  // Division truncates towards zero, so a negative rest is lifted by 100 and the whole part
  // lowered by 1: -150 gives -1 and -50, then -2 and 50, which rounds up to -1.
  int64_t whole = hundredths / 100;
  int64_t rest = hundredths % 100;
  if (rest < 0) {
    --whole;
    rest += 100;
  }
  return rest >= 50 ? whole + 1 : whole;
}

// Draws one tile at (left, top) of a width x height target, clipped to it.
void drawTile(Runtime& rt, uint8_t* target, int32_t width, int32_t height, const SpriteTile& tile, int64_t left,
              int64_t top, RowKernel row, int opacity) {
  // A tile that starts left of the target loses its first columns: left = -10 with a 64-wide tile
  // gives fromX = 10, toX = 0 and at most 54 columns. The early return keeps both counts above
  // zero.
  const int64_t fromX = std::max<int64_t>(0, -left), fromY = std::max<int64_t>(0, -top);
  const int64_t toX = std::max<int64_t>(0, left), toY = std::max<int64_t>(0, top);
  if (toX >= width || toY >= height || fromX >= tile.width || fromY >= tile.height) return;
  const int64_t columns = std::min<int64_t>(tile.width - fromX, width - toX);
  const int64_t rows = std::min<int64_t>(tile.height - fromY, height - toY);
  for (int64_t r = 0; r < rows; ++r) {
    uint8_t* dst = target + ((toY + r) * width + toX) * 4;
    const uint8_t* src = tile.pixels.data() + ((fromY + r) * tile.width + fromX) * 4;
    row(rt.graphics.primitives, dst, src, opacity, static_cast<size_t>(columns) * 4);  // a count of bytes
  }
}

}  // namespace

bool splitIntoTileSides(int64_t extent, int32_t largestSide, std::vector<int32_t>& sides, int64_t& rest) {
  sides.clear();
  rest = extent;
  while (rest > 0) {
    // Tested only while pixels remain, so an extent that exactly 32 tiles cover still succeeds.
    if (sides.size() == kMaxSpriteTilesPerSide) return false;
    // For 100 pixels and a limit of 8192 the sides are 64, 32 and 16: halving stops at 16 although
    // 4 pixels remain, and rest ends at 0.
    int32_t side = std::min(largestSide, kLargestTileSide);
    while (side > kSmallestTileSide && side > rest) side /= 2;
    sides.push_back(side);
    rest -= std::min<int64_t>(side, rest);
  }
  return true;
}

void pasteSprite(Runtime& rt, const Layer& source, Layer& destination) {
  if (!rt.display.gpuDrawing || !source.pixels || source.width <= 0 || source.height <= 0) return;
  const int32_t largest = largestTileSide(rt);
  std::vector<int32_t> columns, rows;
  int64_t rest = 0;
  if (!splitIntoTileSides(source.width, largest, columns, rest)) {
    showPlainMessage(rt, "", engineText(EngineText::SpriteColumnOverflow, rt.app.language));
    return;
  }
  if (!splitIntoTileSides(source.height, largest, rows, rest)) {
    showPlainMessage(rt, "", formatText(engineText(EngineText::SpriteRowOverflow, rt.app.language),
                                        {source.width, source.height, rest}));
    return;
  }
  std::vector<SpriteTile> tiles;
  tiles.reserve(columns.size() * rows.size());
  int32_t y = 0;
  for (int32_t rowSide : rows) {
    const int32_t height = std::min(rowSide, source.height - y);
    int32_t x = 0;
    for (int32_t columnSide : columns) {
      SpriteTile& tile = tiles.emplace_back();
      tile.x = x;
      tile.y = y;
      // The width that holds pixels, not the tile side: a 100-wide source gives 64, 32 and 4.
      tile.width = std::min(columnSide, source.width - x);
      tile.height = height;
      // With the spare row and bytes of a layer buffer, for the kernels' sake.
      tile.pixels.resize(pixelBufferBytes(tile.width, tile.height));
      for (int32_t r = 0; r < height; ++r) {
        std::memcpy(tile.pixels.data() + static_cast<size_t>(r) * tile.width * 4,
                    source.pixels + (static_cast<size_t>(y + r) * source.width + x) * 4,
                    static_cast<size_t>(tile.width) * 4);
      }
      x += tile.width;
    }
    y += height;
  }
  destination.spriteTiles = std::move(tiles);
  // Kept with the tiles because the capture picks its kernel by the source's setting at paste
  // time, not by its own layer's useAlpha.
  destination.spriteTilesUseAlpha = source.useAlpha;
}

int captureLayer(Runtime& rt, TreeNode* node) {
  Layer* layer = layerOf(node);
  const int32_t width = rt.display.windows[0].width, height = rt.display.windows[0].height;
  if (!rt.display.gpuDrawing || !layer || width <= 0 || height <= 0) return 0;
  uint8_t* target = allocatePixels(rt, nullptr, width, height, node->name);
  if (!target) return -1;
  rt.graphics.primitives.fillWords(target, pixelBufferBytes(width, height), 0xFF000000u);
  const int opacity = clampOpacity(layer->opacity);
  if (opacity > 0) {
    const int mode = clampBlendMode(layer->blendMode);
    const RowKernel row =
        layer->spriteTilesUseAlpha ? selectAlphaKernel(mode, opacity) : selectPlainKernel(mode, opacity);
    const int64_t left = nearestPixel(layer->gpuPlacement[0]), top = nearestPixel(layer->gpuPlacement[1]);
    for (const SpriteTile& tile : layer->spriteTiles) {
      // Far outside the target: nothing to draw, and no sum to overflow.
      if (left < -kLargestTileSide * int64_t{kMaxSpriteTilesPerSide} || left > width ||
          top < -int64_t{kMaxSpriteTilesPerSide} * kLargestTileSide || top > height) {
        break;
      }
      drawTile(rt, target, width, height, tile, left + tile.x, top + tile.y, row, opacity);
    }
  }
  // The old pixels go only once the new picture is finished, so a failed allocation leaves the
  // layer as it was. Width and height must change together with the buffer, since they give its
  // row length.
  std::free(layer->pixels);
  layer->pixels = target;
  layer->width = width;
  layer->height = height;
  markChildArea(node);
  return 0;
}

}  // namespace tamsel
