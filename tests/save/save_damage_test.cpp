// Damaged save files: LOAD and SAVE answer with their messages and leave memory,
// variables, layers and the file alone.

#include <algorithm>

#include "save_fixture.h"

namespace tamsel::test {
namespace {

using SaveDamageTest = SaveFixture;

// Builds a layer block: two length words, a record of 1520 bytes with the width at 104 and the
// height at 108, then zeros as pixels. The lengths written are independent of the bytes that
// follow, so a case can make them disagree.
std::vector<uint8_t> layerPayload(int32_t width, int32_t height, uint32_t recordLength, uint32_t pixelLength,
                                  size_t pixelBytes) {
  ByteWriter w;
  w.u32(recordLength);
  w.u32(pixelLength);
  std::vector<uint8_t> record(1520, 0);
  writeU32LE(record.data() + 104, static_cast<uint32_t>(width));
  writeU32LE(record.data() + 108, static_cast<uint32_t>(height));
  w.raw(record.data(), record.size());
  w.zeros(pixelBytes);
  return w.bytes;
}

// A variable payload whose header claims `dataLength` over the data given.
std::vector<uint8_t> claimedPayload(uint32_t type, uint32_t dataLength, const std::vector<uint8_t>& data) {
  // The second word, 0, says that there are no dimensions, so the length comes directly after it.
  ByteWriter w;
  w.u32(type);
  w.u32(0);
  w.u32(dataLength);
  w.raw(data.data(), data.size());
  return w.bytes;
}

TEST_F(SaveDamageTest, LoadAnswersDamagedFilesWithTheirMessages) {
  const std::vector<uint8_t> good = saveFile({rawBlock(1, kSaveKindVariable, variablePayload(1, {}, integers({5})))});
  // Offsets used below: 0 is the magic, 4 the version, 16 the first index entry, and
  // kSaveHeaderBytes the first block, with its compressed length 8 bytes further on.
  auto with = [&good](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    writeU32LE(bytes.data() + offset, value);
    return bytes;
  };
  auto truncated = [&good](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
  auto oneBlock = [](const std::vector<uint8_t>& payload, uint8_t kind = kSaveKindVariable) {
    return saveFile({rawBlock(1, kind, payload)});
  };
  RawBlock garbled = rawBlock(1, kSaveKindVariable, variablePayload(1, {}, integers({5})));
  garbled.compressed[3] ^= 0xFF;
  garbled.compressed.back() ^= 0xFF;  // the Adler-32 check
  RawBlock shortPayload = rawBlock(1, kSaveKindVariable, variablePayload(1, {}, integers({5})));
  shortPayload.payloadLength -= 1;
  // Only the announced length differs; the compressed data are still good, so the length alone has
  // to be refused.
  RawBlock hugePayload = shortPayload;
  hugePayload.payloadLength = 0xFFFFFFFF;
  ByteWriter strings;
  // The parts add up to 4 + 3 + 4 + 1 = 12 bytes, the length claimed in the case below. The outer
  // length is therefore right, and only the second string runs too far.
  strings.u32(3);
  strings.raw("abc");
  strings.u32(100);  // past the end of the data
  strings.raw("d");

  const std::string loadError = "Load Error.";
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    // Three targets in one field: no value loads into the integer, an empty string into the string
    // variable, and a name into that layer.
    std::optional<std::string> layer;  // else into the integer element
    uint32_t code;                     // 0: none
    std::string plain;                 // "": none
  };
  // A 2 by 2 layer needs 2 * 2 * 4 = 16 pixel bytes, so 12 contradicts its size and 8 are too few.
  // For -1 by -1 the product is 4, which matches the given length, so the sign has to be checked
  // by itself. The lengths for 8193 by 1 agree too, leaving the width as the only reason to
  // refuse. The block claiming 40000001 bytes has no data at all, yet gets 108070: the limit is
  // checked before the missing data.
  const Case cases[] = {
      {"wrong magic", with(0, 0x58534D54), std::nullopt, 108030, ""},
      {"wrong version", with(4, 191), std::nullopt, 108040, ""},
      {"three bytes", truncated(3), std::nullopt, 108030, ""},
      {"no index", truncated(16), std::nullopt, 0, loadError},
      {"index entry past the end", with(16, static_cast<uint32_t>(good.size())), std::nullopt, 0, loadError},
      {"block header past the end", truncated(kSaveHeaderBytes + 10), std::nullopt, 0, loadError},
      {"compressed length past the end", with(kSaveHeaderBytes + 8, 1000), std::nullopt, 0, loadError},
      {"zlib refuses the data", saveFile({garbled}), std::nullopt, 0, loadError},
      {"payload longer than its length", saveFile({shortPayload}), std::nullopt, 0, loadError},
      {"payload length beyond any inflation", saveFile({hugePayload}), std::nullopt, 0, loadError},
      {"payload without dimensions", oneBlock({1, 0, 0, 0}), std::nullopt, 0, loadError},
      {"data shorter than its length", oneBlock(claimedPayload(1, 8, {1, 2, 3, 4, 5, 6, 7})), std::nullopt, 0,
       loadError},
      {"numbers of 12 bytes", oneBlock(claimedPayload(1, 12, std::vector<uint8_t>(12, 1))), std::nullopt, 0,
       loadError},
      {"a string running past the data", saveFile({rawBlock(1, 0, claimedPayload(3, 12, strings.bytes))}), "", 0,
       loadError},
      {"stored type 7", oneBlock(variablePayload(7, {}, integers({5}))), std::nullopt, 900000, ""},
      {"nine dimensions", oneBlock(variablePayload(1, std::vector<uint32_t>(9, 1), integers({5}))), std::nullopt,
       900000, ""},
      {"data length above 40000000", oneBlock(claimedPayload(1, 40000001, {})), std::nullopt, 108070, ""},
      {"two values into one element", oneBlock(variablePayload(1, {}, integers({5, 6}))), std::nullopt, 108070, ""},
      {"record of 1519 bytes", oneBlock(layerPayload(2, 2, 1519, 16, 16), kSaveKindLayer), "pic", 108110, ""},
      {"pixel length not the size", oneBlock(layerPayload(2, 2, 1520, 12, 12), kSaveKindLayer), "pic", 0, loadError},
      {"negative size", oneBlock(layerPayload(-1, -1, 1520, 4, 4), kSaveKindLayer), "pic", 0, loadError},
      {"pixels missing", oneBlock(layerPayload(2, 2, 1520, 16, 8), kSaveKindLayer), "pic", 0, loadError},
      {"wider than 8192", oneBlock(layerPayload(8193, 1, 1520, 8193 * 4, 8193 * 4), kSaveKindLayer), "pic", 100010,
       "ＣＧサイズが大きすぎます。X=8193, Y=1"},
  };

  // Set up once, before the loop: no case may change these values, so they have to last through
  // all of them.
  defineInt(1000, {}, 77);
  defineText(1001);
  storeString(*rt, 1001, 0, "kept");
  Layer* pic = image("W0/pic", 3, 3);
  // 3 * 3 pixels of 4 bytes make 36.
  const std::vector<uint8_t> pixels(pic->pixels, pic->pixels + 36);
  for (const Case& c : cases) {
    clearReports();
    // Only boxes added after this point count for the case, so older messages cannot satisfy it.
    const size_t boxesBefore = plainMessages().size();
    writeFile("d.sd", c.file);
    const bool toString = c.layer && c.layer->empty();
    const std::optional<std::string> layer = toString ? std::nullopt : c.layer;
    EXPECT_EQ(load("d", 1, element(toString ? 1001 : 1000, 0), layer), -1) << c.what;
    EXPECT_EQ(codes(), c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{}) << c.what;
    // The error dialog is a message box as well: look for the plain text among them.
    const std::vector<std::string> boxes = plainMessages();
    // "Load Error." is searched for in all cases, so one that expects only a code fails if that
    // text shows up as well.
    const bool plainShown = std::find(boxes.begin() + boxesBefore, boxes.end(), loadError) != boxes.end() ||
                            (!c.plain.empty() && std::find(boxes.begin() + boxesBefore, boxes.end(), c.plain) != boxes.end());
    EXPECT_EQ(plainShown, !c.plain.empty()) << c.what;
    EXPECT_EQ(rt->app.stop, c.code != 0) << c.what;  // a plain message lets the script go on
    EXPECT_EQ(readInteger(*rt, 1000, 0), 77) << c.what;
    EXPECT_EQ(readString(*rt, 1001, 0), "kept") << c.what;
    // The layer is replaced only by a block that could be read.
    TreeNode* node = layerNode("W0/pic");
    ASSERT_NE(node, nullptr) << c.what;
    // Compares addresses: even an equal copy in place of the old layer would count as a
    // replacement.
    EXPECT_EQ(layerOf(node), pic) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(pic->pixels, pic->pixels + 36), pixels) << c.what;
  }
}

// SAVE adds to an existing file and therefore has to read it first. If that fails, it must report
// the damage and not write over the file.
TEST_F(SaveDamageTest, SaveLeavesADamagedFileAsItIs) {
  defineInt(1000);
  const std::vector<uint8_t> good = saveFile({rawBlock(1, kSaveKindVariable, variablePayload(1, {}, integers({5}))),
                                              rawBlock(2, kSaveKindVariable, variablePayload(1, {}, integers({6})))});
  auto with = [&good](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    writeU32LE(bytes.data() + offset, value);
    return bytes;
  };
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {2, 0, 0, 0, 0, 1});  // half a block header at the end
  // Position of block 2 in the file: its number comes first, its compressed length 8 bytes later.
  const uint32_t second = indexEntry(good, 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t code;
  };
  // A file cut within its index gives 108030 here, whereas LOAD answers a missing index with the
  // plain "Load Error.".
  const Case cases[] = {
      {"wrong magic", with(0, 0), 108030},
      {"wrong version", with(4, 193), 108040},
      {"shorter than its index", std::vector<uint8_t>(good.begin(), good.begin() + 100), 108030},
      {"a block running past the end", with(second + 8, 1000), 108030},
      {"a block numbered 0", with(second, 0), 108030},
      {"half a block at the end", trailing, 108030},
  };
  for (const Case& c : cases) {
    clearReports();
    writeFile("d.sd", c.file);
    EXPECT_EQ(save("d", 1, element(1000, 0)), -1) << c.what;
    EXPECT_EQ(codes(), std::vector<uint32_t>{c.code}) << c.what;
    EXPECT_TRUE(fileBytes("d.sd") == c.file) << c.what;
    EXPECT_FALSE(rt->save.staged[0].empty()) << c.what;
    // The refused block is still staged. Without this, the next case would stage block 1 a second
    // time and get that error instead of its own.
    clearStagedBlocks(*rt);
  }
}

}  // namespace
}  // namespace tamsel::test
