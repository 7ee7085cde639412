#pragma once
// The save file format, and the checks that reading it needs. Everything here works
// on bytes and C streams only, so the fuzz target can drive it without a runtime.
//
// Save file (little-endian):
//   0     4 bytes      "TMSD"
//   4     u32          format version, 192
//   8     u32          number of blocks in the file
//   12    u32          index size, 1024
//   16    1024 x u32   index: entry n - 1 is the file offset of block n, 0 when absent
//   4112  ...          blocks, in any order (as we write them: back to back)
//
// Block, at the offset its index entry gives:
//   0     u32          block number n, 1..1024
//   4     u8           kind: 0 variable, 1 layer image
//   5     u8           1
//   6     u8           0
//   7     u8           0
//   8     u32          compressedLength
//   12    u32          payloadLength, before compression
//   16    compressedLength bytes: the payload as one zlib stream (level 1)
// A staged block is the same block without its number (12 header bytes and the
// compressed payload).
//
// Variable payload:
//   u32 type (1 integer, 2 real, 3 string), u32 dimensionCount N (0 for a single
//   element), N x u32 dimension sizes, u32 dataLength T, T data bytes: integers as
//   signed 64-bit values, reals as IEEE 754 doubles, strings as a u32 length and that
//   many bytes each (no terminator). A whole variable stores every element in element
//   order; a single element stores one value.
//
// Layer image payload:
//   u32 recordLength (1520), u32 pixelLength (width * 4 * height), the 1520-byte
//   attribute record, then the pixels (rows top-down, blue, green, red, alpha). Of the
//   record only width (bytes 104..107) and height (bytes 108..111), both signed, are
//   ever read; we write the other bytes as zeros.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "save/save_state.h"

namespace tamsel {

constexpr char kSaveMagic[4] = {'T', 'M', 'S', 'D'};
constexpr uint32_t kSaveVersion = 192;
constexpr uint32_t kSaveIndexSize = kSaveBlockCount;             // 1024
constexpr uint32_t kSaveHeaderBytes = 16 + 4 * kSaveIndexSize;   // 4112: where blocks begin
constexpr uint32_t kStagedHeaderBytes = 12;                      // kind, 1, 0, 0, two lengths
constexpr uint32_t kBlockHeaderBytes = 4 + kStagedHeaderBytes;   // with the block number

constexpr uint8_t kSaveKindVariable = 0;
constexpr uint8_t kSaveKindLayer = 1;

constexpr uint32_t kLayerRecordBytes = 1520;
constexpr uint32_t kLayerRecordWidthOffset = 104;
constexpr uint32_t kLayerRecordHeightOffset = 108;
constexpr uint32_t kMaxVariableDataLength = 40000000;

using StagedBlocks = decltype(SaveState::staged);

// --- building a block -------------------------------------------------------------

// Makes `staged` the staged form of a block of `kind` holding `payload`: the header
// kind, 1, 0, 0, compressedLength, payloadLength, then the payload compressed at
// level 1. The buffer is sized from `estimate` (the caller's payload estimate) at 1.5
// times, never below what zlib may need, and trimmed to the block. False (and
// `staged` empty) when memory runs out or the payload does not fit the format's
// 32-bit lengths.
bool compressBlock(uint8_t kind, const std::vector<uint8_t>& payload, uint64_t estimate,
                             std::vector<uint8_t>& staged);

// --- reading a block ----------------------------------------------------------------

enum class SaveReadResult : uint8_t {
  Ok,
  BadMagic,    // not "TMSD", or shorter than its header
  BadVersion,  // not 192
  Absent,      // the index has no entry for the block (or the number is not 1..1024)
  Damaged,     // the index or the block points past the end, or zlib refuses the data
  NoMemory,    // the block's buffers could not be had
};

struct SavedBlock {
  uint8_t kind = 0;
  std::vector<uint8_t> payload;  // uncompressed; its size is what zlib produced
};

// Reads block `number` from the save file open for reading in `file`: checks the
// magic and the version, finds the block through the index, reads its header and
// inflates its payload. The payload is never allowed to claim more than zlib could
// make of the compressed bytes, so a damaged length cannot ask for unbounded memory.
SaveReadResult readSaveBlock(std::FILE* file, uint32_t number, SavedBlock& block);

// --- checking a variable payload ------------------------------------------------------

// The variable (or element) a payload is to be loaded into.
struct VariableTarget {
  uint8_t type = 0;                // of the variable: 1 integer, 2 real, 3 string
  uint8_t dimensionCount = 0;
  const int32_t* dimensions = nullptr;  // dimensionCount sizes
  int64_t elementCount = 0;
  int64_t element = 0;             // first element to fill
  bool whole = false;              // a bare variable name: the whole variable
};

enum class VariableCheck : uint8_t {
  Ok,
  StoredTypeInvalid,       // stored type outside 1..3
  TypeMismatch,            // stored type differs from the variable's
  DimensionCountInvalid,   // more than 8 dimensions
  DataTooLong,             // dataLength above 40000000
  DimensionCountMismatch,  // whole: other dimension count; element: a stored array
  DimensionSizeMismatch,   // whole: a dimension of another size
  Overrun,                 // more values than the variable has from the element on
  Damaged,                 // the payload is shorter than its fields say, or malformed
};

struct VariableData {
  uint32_t type = 0;
  const uint8_t* data = nullptr;  // into the payload
  uint32_t dataLength = 0;
  uint64_t valueCount = 0;        // numbers: dataLength / 8; strings: elements in the data
};

// Checks `payload` against `target` in the order the loader reports: the stored type,
// the dimension count, the data length, then the dimensions against the variable's,
// then that every value lies inside the payload and inside the variable.
VariableCheck checkVariablePayload(const std::vector<uint8_t>& payload, const VariableTarget& target,
                                   VariableData& data);

// The next string of checked string data at `position`, advancing it.
std::string_view nextSavedString(const VariableData& data, uint32_t& position);

// --- checking a layer payload -----------------------------------------------------------

enum class LayerCheck : uint8_t {
  Ok,
  RecordLengthInvalid,  // recordLength is not 1520
  Damaged,              // short payload, or pixelLength other than width * 4 * height
};

struct LayerImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* pixels = nullptr;  // width * 4 * height bytes, into the payload
};

LayerCheck checkLayerPayload(const std::vector<uint8_t>& payload, LayerImage& image);

// --- writing a file -----------------------------------------------------------------

// Where composeSaveFile writes.
struct SaveSink {
  std::FILE* file = nullptr;
  int64_t spaceLeft = -1;  // bytes the disk takes before it is full; negative: unlimited
  uint64_t written = 0;
  int errorNumber = 0;     // errno of a failed read or write
};

enum class SaveWriteResult : uint8_t {
  Ok,
  BadMagic,     // the old file is not a save file, or shorter than its header
  BadVersion,
  Damaged,      // the old file's blocks do not follow each other to its end
  NoMemory,
  ReadFailed,   // reading the old file failed (errorNumber)
  WriteFailed,  // writing failed (errorNumber), or the file would outgrow 32-bit offsets
};

// Writes to `out` the save file that holds the blocks of `old` (open for reading;
// null when there is no file yet) together with every staged block:
//   - no old file: header, index, then the staged blocks in block-number order;
//   - none of the staged numbers in the old file: the old file with the staged blocks
//     appended in block-number order, their index entries set and the count raised;
//   - otherwise: the old header, then the old blocks in file order, each block whose
//     number is staged replaced by the staged one, then the staged blocks new to the
//     file; the index holds the offsets where the blocks now lie and the count is
//     raised by the number of blocks new to the file.
// The old file is only read.
SaveWriteResult composeSaveFile(std::FILE* old, const StagedBlocks& staged, SaveSink& out);

}  // namespace tamsel
