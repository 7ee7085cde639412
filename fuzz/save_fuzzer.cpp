// libFuzzer target: arbitrary bytes as a save file, read the way LOAD reads a block
// and checked against a few kinds of variables and a layer, then taken as the old
// file that SAVE puts two staged blocks into. Then the same file goes through the
// commands on a runtime: LOAD into variables of each type and into a layer, and a
// SAVE into it.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_game.h"
#include "fuzz_target.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"
#include "save/save_data.h"
#include "save/save_format.h"
#include "script/variable_store.h"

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

// Variables and a layer of every kind LOAD fills, on a runtime whose save folder
// is the fuzz folder's "save".
struct SaveGame {
  fuzz::FuzzFolder folder{"tamsel-save-fuzz-"};
  std::unique_ptr<Runtime> rt = fuzz::makeRuntime(folder.path());

  SaveGame() {
    Runtime& r = *rt;
    r.settings.saveFolderOverride = folder.path() + "/save";
    if (createVariableTable(r, 1010) != 0) std::abort();
    define(1000, {}, 1);
    define(1001, {2, 3}, 2);
    define(1002, {1000}, 3);
    define(1003, {4}, 1);
    r.display.windows[0].width = 40;
    r.display.windows[0].height = 30;
    if (buildLayerTree(r) != 0) std::abort();
    TreeNode* node = createNode(r, r.graphics.layerRoot, "W0/picture", kMatchNonGroup, 1);
    Layer* layer = createLayerRecord(r, node);
    layer->width = 4;
    layer->height = 3;
    layer->pixels = allocatePixels(r, nullptr, 4, 3, node->name);
  }
  void define(uint32_t number, std::initializer_list<int32_t> dimensions, int type) {
    ScriptVariable& v = *findVariable(*rt, number);
    v.dimensionCount = static_cast<uint8_t>(dimensions.size());
    int i = 0;
    for (int32_t d : dimensions) v.dimensions[i++] = d;
    const int failed = type == 1 ? defineInteger(*rt, number, 0) : type == 2 ? defineReal(*rt, number, 0.0)
                                                                              : defineString(*rt, number, "");
    if (failed != 0) std::abort();
  }
};

SaveArguments commandArguments(std::string_view command, int64_t block) {
  SaveArguments a;
  a.names = {command, "file", "block"};
  a.fileName = "fuzz";
  a.block = block;
  return a;
}

void loadAndSave(const uint8_t* data, size_t size, uint32_t chosen) {
  static SaveGame game;
  Runtime& rt = *game.rt;
  game.folder.write("save/fuzz.sd", data, size);
  const VariableRef targets[] = {{1000, 0, 0, 1}, {1001, 0, 0, 1}, {1002, 0, 0, 1}, {1002, 998, 0, 0},
                                 {1003, 2, 0, 0}};
  for (uint32_t block : {1u, 2u, chosen}) {
    SaveArguments load = commandArguments("LOAD", block);
    for (const VariableRef& target : targets) {
      fuzz::clearReports(rt);
      load.variable = target;
      loadData(rt, load);
    }
    fuzz::clearReports(rt);
    load.layerPath = "picture";
    loadData(rt, load);
  }
  fuzz::clearReports(rt);
  SaveArguments save = commandArguments("SAVE", chosen);
  save.variable = {1002, 0, 0, 1};
  saveData(rt, save);
  clearStagedBlocks(rt);
  fuzz::clearReports(rt);
}

}  // namespace

TAMSEL_FUZZ_TARGET(save) {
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
  loadAndSave(data, size, chosen);
  return 0;
}
