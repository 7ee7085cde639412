/*
 * Runs the save commands without a window and takes save files apart or puts them together. SetUp
 * prepares the variable table and layer tree; a test then defines variables or layers, passes them
 * to save or load, and looks at the reported codes or the bytes on disk. The reading helpers and
 * saveFile share one layout: 16 header bytes, the index with one 32-bit offset per block number,
 * then the blocks. Reports and staged blocks live in the runtime and last across calls within a
 * test until they are cleared.
 */
#pragma once
// A headless runtime with a variable table and a layer tree, the save commands
// called directly, and helpers that read and build save files byte by byte.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_startup.h"
#include "graphics/layer.h"
#include "platform/headless/headless_backend.h"
#include "save/save_data.h"
#include "save/save_format.h"
#include "script/variable_store.h"
#include "shared/byte_reader.h"
#include "shared/byte_writer.h"
#include "support/test_support.h"

namespace tamsel::test {

class SaveFixture : public ::testing::Test {
 protected:
  // A failed ASSERT in here makes GoogleTest skip the test body, so tests can rely on the table
  // and the tree being there.
  void SetUp() override {
    rt = headlessRuntime(folder.path());
    ASSERT_EQ(createVariableTable(*rt, 1100), 0);
    rt->display.windows[0].width = 40;
    rt->display.windows[0].height = 30;
    ASSERT_EQ(buildLayerTree(*rt), 0);
    // Texts that show the arguments of the messages tests look at.
    rt->errors.fileTexts = {{102140, "%s|%s|%d|%s"}, {102120, "%s|%s"}, {102170, "%s|%s|%d"}};
  }

  // --- variables ---
  void shape(uint32_t number, std::initializer_list<int32_t> dimensions) {
    // The dimensions must be set before the define call, which has no parameter for them. The
    // number has to lie within the table, since the result of findVariable is used unchecked. An
    // empty list makes a single value.
    ScriptVariable& v = *findVariable(*rt, number);
    v.dimensionCount = static_cast<uint8_t>(dimensions.size());
    int i = 0;
    for (int32_t d : dimensions) v.dimensions[i++] = d;
  }
  void defineInt(uint32_t number, std::initializer_list<int32_t> dimensions = {}, int64_t value = 0) {
    shape(number, dimensions);
    // In a helper, ASSERT only leaves the helper; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(defineInteger(*rt, number, value), 0);
  }
  void defineDouble(uint32_t number, std::initializer_list<int32_t> dimensions = {}) {
    shape(number, dimensions);
    ASSERT_EQ(defineReal(*rt, number, 0.0), 0);
  }
  void defineText(uint32_t number, std::initializer_list<int32_t> dimensions = {}) {
    shape(number, dimensions);
    ASSERT_EQ(defineString(*rt, number, ""), 0);
  }
  // The last member tells a whole variable (1) from a single element (0), for which the second
  // member is the zero-based index.
  static VariableRef whole(uint32_t number) { return {number, 0, 0, 1}; }
  static VariableRef element(uint32_t number, int64_t index) { return {number, index, 0, 0}; }

  // --- the commands, with fixed names for the messages ---
  static SaveArguments arguments(std::optional<std::string> name, std::optional<int64_t> block, VariableRef variable,
                                 std::optional<std::string> layer, std::string& nameStore,
                                 std::string& layerStore) {
    // The two strings belong to the caller and outlive the command's run, so fileName and
    // layerPath may refer to them. An absent name or layer leaves its member as constructed.
    SaveArguments a;
    a.names = {"SAVE", "file", "block"};
    if (name) {
      nameStore = *name;
      a.fileName = nameStore;
    }
    a.block = block;
    a.variable = variable;
    if (layer) {
      layerStore = *layer;
      a.layerPath = layerStore;
    }
    return a;
  }
  // Without a name the block is only staged; without a block the staged ones are written. Gives
  // the command's own result, 0 or -1.
  int save(std::optional<std::string> name, std::optional<int64_t> block, VariableRef variable = {},
           std::optional<std::string> layer = std::nullopt) {
    std::string n, l;
    return saveData(*rt, arguments(std::move(name), block, variable, std::move(layer), n, l));
  }
  int load(const std::string& name, int64_t block, VariableRef variable = {},
           std::optional<std::string> layer = std::nullopt) {
    std::string n, l;
    SaveArguments a = arguments(name, block, variable, std::move(layer), n, l);
    // Replaces the "SAVE" set by arguments(), so that messages name the right command.
    a.names.command = "LOAD";
    return loadData(*rt, a);
  }

  // --- reports ---
  std::vector<uint32_t> codes() const {
    // Codes keep the order of reporting and any repeats, so comparing the whole list also catches
    // extra messages.
    std::vector<uint32_t> result;
    for (const auto& m : rt->errors.reported) result.push_back(m.code);
    return result;
  }
  std::vector<std::string> plainMessages() {
    std::vector<std::string> result;
    for (const auto& box : headlessMessageBoxes(rt->platform)) result.push_back(box.textUtf8);
    return result;
  }
  // Also lowers the stop flag that an error raises. Staged blocks stay; clearStagedBlocks removes
  // those.
  void clearReports() {
    rt->errors.reported.clear();
    rt->app.stop = false;
  }

  // --- files ---
  std::string savePath(const std::string& file) const { return "save/" + file; }
  std::vector<uint8_t> fileBytes(const std::string& file) const {
    const std::string text = folder.read(savePath(file));
    return {text.begin(), text.end()};
  }
  void writeFile(const std::string& file, const std::vector<uint8_t>& bytes) const {
    folder.write(savePath(file), bytes);
  }
  static uint32_t u32At(const std::vector<uint8_t>& bytes, size_t offset) { return readU32LE(bytes.data() + offset); }
  // Block numbers start at 1: block 1 has its entry at 16, block 9 at 48. An entry of 0 means the
  // file lacks the block.
  static uint32_t indexEntry(const std::vector<uint8_t>& file, uint32_t number) {
    return u32At(file, 16 + 4 * (number - 1));
  }
  static uint32_t blockCount(const std::vector<uint8_t>& file) { return u32At(file, 8); }
  // The 16 + compressedLength bytes of block `number`.
  static std::vector<uint8_t> blockBytes(const std::vector<uint8_t>& file, uint32_t number) {
    // The block must be in the file: an entry of 0 would take the file header for a block.
    const uint32_t at = indexEntry(file, number);
    const uint32_t length = kBlockHeaderBytes + u32At(file, at + 8);
    return {file.begin() + at, file.begin() + at + length};
  }

  // A block of a hand-made file: number, kind, compressed payload and the lengths,
  // which a test may then damage.
  struct RawBlock {
    uint32_t number = 1;
    uint8_t kind = kSaveKindVariable;
    std::vector<uint8_t> compressed;
    // The uncompressed length written to the block header. It is stored apart from the data, so a
    // test can make the two disagree.
    uint32_t payloadLength = 0;
  };
  static RawBlock rawBlock(uint32_t number, uint8_t kind, const std::vector<uint8_t>& payload) {
    RawBlock block{number, kind, {}, static_cast<uint32_t>(payload.size())};
    // compressBound gives the worst case for the buffer; compress2 then sets the real length, and
    // the second resize trims the rest.
    uLongf length = compressBound(payload.size());
    block.compressed.resize(length);
    compress2(block.compressed.data(), &length, payload.data(), payload.size(), 1);
    block.compressed.resize(length);
    return block;
  }
  // A save file holding the blocks back to back, with a correct index and count.
  static std::vector<uint8_t> saveFile(const std::vector<RawBlock>& blocks) {
    ByteWriter w;
    w.raw("TMSD", 4);
    w.u32(kSaveVersion);
    w.u32(static_cast<uint32_t>(blocks.size()));
    w.u32(kSaveIndexSize);
    // The index is written as zeros first, because a block's offset is known only when its turn
    // comes.
    w.zeros(4 * kSaveIndexSize);
    for (const RawBlock& b : blocks) {
      // Patched before the block is written, while the size is still the block's start: 4112 for
      // the first. Numbers must be 1 to 1024, or the patch would land outside the index.
      w.patchU32(16 + 4 * (b.number - 1), static_cast<uint32_t>(w.size()));
      w.u32(b.number);
      w.u8(b.kind);
      w.u8(1);
      w.u16(0);
      w.u32(static_cast<uint32_t>(b.compressed.size()));
      w.u32(b.payloadLength);
      w.raw(b.compressed.data(), b.compressed.size());
    }
    return w.bytes;
  }
  // A variable payload: type, dimensions, data as given.
  static std::vector<uint8_t> variablePayload(uint32_t type, std::vector<uint32_t> dimensions,
                                              const std::vector<uint8_t>& data) {
    // With no dimensions and one integer this gives 4 + 4 + 4 + 8 = 20 bytes.
    ByteWriter w;
    w.u32(type);
    w.u32(static_cast<uint32_t>(dimensions.size()));
    for (uint32_t d : dimensions) w.u32(d);
    w.u32(static_cast<uint32_t>(data.size()));
    w.raw(data.data(), data.size());
    return w.bytes;
  }
  static std::vector<uint8_t> integers(std::initializer_list<int64_t> values) {
    ByteWriter w;
    for (int64_t v : values) w.i64(v);
    return w.bytes;
  }

  // --- layers ---
  TreeNode* layerNode(const std::string& path, int groupFlag = kMatchNonGroup) {
    return findNode(*rt, rt->graphics.layerRoot, path, groupFlag);
  }
  // Builds the layer by hand: node, record on the node, then pixels. Pixel i is 0xFF000000 +
  // 0x10203 * i, so pixel 5 is 0xFF050A0F and swapped or shifted pixels show up.
  Layer* image(const std::string& path, int32_t width, int32_t height, int64_t priority = 1) {
    TreeNode* n = createNode(*rt, rt->graphics.layerRoot, path, kMatchNonGroup, priority);
    Layer* layer = createLayerRecord(*rt, n);
    layer->width = width;
    layer->height = height;
    layer->pixels = allocatePixels(*rt, nullptr, width, height, n->name);
    for (int32_t i = 0; i < width * height; ++i) writeU32LE(layer->pixels + 4 * i, 0xFF000000u + 0x10203u * i);
    return layer;
  }

  // Declared before the runtime and so destroyed after it: the folder outlives the runtime that
  // works in it.
  TempFolder folder;
  std::unique_ptr<Runtime> rt;
};

}  // namespace tamsel::test
