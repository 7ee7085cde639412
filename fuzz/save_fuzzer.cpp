// libFuzzer target: arbitrary bytes as a save file, read the way LOAD reads a block
// and checked against a few kinds of variables and a layer, then taken as the old
// file that SAVE puts two staged blocks into.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "save/save_format.h"

namespace {

using namespace tamsel;

// Blocks tried per input: the first few, and one chosen by the input's last byte.
constexpr uint32_t kFirstBlocksTried = 3;

const StagedBlocks& stagedBlocks() {
  static const StagedBlocks staged = [] {
    StagedBlocks blocks;
    const std::vector<uint8_t> payload = {1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0};
    compressBlock(kSaveKindVariable, payload, 32, blocks[0]);
    compressBlock(kSaveKindVariable, payload, 32, blocks[5]);
    return blocks;
  }();
  return staged;
}

void checkBlock(const SavedBlock& block) {
  static const int32_t arrayDimensions[2] = {2, 3};
  static const int32_t bigDimensions[1] = {1000};
  const VariableTarget targets[] = {
      {1, 0, nullptr, 1, 0, false},                // an integer element
      {2, 2, arrayDimensions, 6, 0, true},         // a whole 2 x 3 real array
      {3, 1, bigDimensions, 1000, 998, false},     // a string element near the end
      {3, 1, bigDimensions, 1000, 0, true},        // a whole string array
  };
  for (const VariableTarget& target : targets) {
    VariableData data;
    if (checkVariablePayload(block.payload, target, data) != VariableCheck::Ok || data.type != 3) continue;
    uint32_t position = 0;
    for (uint64_t i = 0; i < data.valueCount; ++i) nextSavedString(data, position);
  }
  LayerImage image;
  if (checkLayerPayload(block.payload, image) == LayerCheck::Ok && image.width > 0 && image.height > 0) {
    volatile uint8_t last = image.pixels[static_cast<size_t>(image.width) * 4 * image.height - 1];
    (void)last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  const uint32_t chosen = 1 + (uint32_t{data[size - 1]} << 2 | (size & 3));
  for (uint32_t number : {1u, 2u, kFirstBlocksTried, chosen}) {
    SavedBlock block;
    if (readSaveBlock(file, number, block) == SaveReadResult::Ok) checkBlock(block);
  }

  std::FILE* out = std::fopen("/dev/null", "wb");
  if (out) {
    SaveSink sink;
    sink.file = out;
    composeSaveFile(file, stagedBlocks(), sink);
    std::fclose(out);
  }
  std::fclose(file);
  return 0;
}
