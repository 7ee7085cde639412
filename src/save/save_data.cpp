/*
 * Saves script variables and layer images as numbered blocks in save files and loads them back.
 * Saving validates its arguments, builds a payload and compresses it into a slot of
 * rt.save.staged; when a file is named, the staged blocks are written through a temporary file
 * that replaces the old one at the end. Slots therefore keep their contents between calls until a
 * write succeeds or they are cleared. Loading reads one block, checks it and only then changes the
 * variable or replaces the layer. Failures travel up as -1.
 */
#include "save/save_data.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/layer.h"
#include "platform/files.h"
#include "resource/error_report.h"
#include "resource/loose_files.h"
#include "save/save_files.h"
#include "save/save_format.h"
#include "script/variable_store.h"
#include "shared/byte_reader.h"
#include "shared/message_codes.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {


// This number and the next two only feed the estimate passed to compressBlock; they have no effect
// on the payload's layout or length.
constexpr uint64_t kLayerEstimateExtra = 1540;
constexpr uint64_t kNumberElementEstimate = 32;
constexpr uint64_t kStringElementEstimateExtra = 28;
constexpr size_t kLoadStreamBuffer = 16384;

const char* const kCompressError = "Compress Error.";
const char* const kLoadError = "Load Error.";

// The error-number texts of the command definitions, by the numbering of
// gameErrorNumber; "" beyond them.
std::string_view fileErrorText(const Runtime& rt, int number) {
  const auto& texts = rt.script.compiled.errnoTexts;
  if (number < 0 || static_cast<size_t>(number) >= texts.size()) return {};
  return texts[static_cast<size_t>(number)];
}

// Returns -1 in every case, so callers can end with this call. A host error of 0, where a failure
// left no number behind, is shown as EIO.
int reportFileError(Runtime& rt, const SaveCommandNames& names, std::string_view name, int hostError) {
  const int number = gameErrorNumber(hostError != 0 ? hostError : EIO);
  reportAt(rt, kWriteFailedCode, true, names.command, name, number, fileErrorText(rt, number));
  return -1;
}

int showPlain(Runtime& rt, const char* text) {
  showPlainMessage(rt, "", text);
  return -1;
}

// The layer named by `path`: 0 with the node, or -1 after a message.
int findSaveLayer(Runtime& rt, const SaveArguments& arguments, TreeNode*& node, std::string& normalised,
                  int& groupFlag) {
  const std::string_view path = *arguments.layerPath;
  groupFlag = resolvePath(rt, path, treeBasePath(rt, TreeBase::Layers), false, normalised);
  if (groupFlag < 0) return -1;
  // A missing group is reported by the look-up, fatally: a stop that appears is its.
  const bool stoppedBefore = rt.app.stop;
  node = findNode(rt, rt.graphics.layerRoot, normalised, groupFlag);
  if (layerOf(node)) return 0;
  // If the stop flag was already set before the look-up, it says nothing about this look-up, so
  // the missing layer is still reported below.
  if (rt.app.stop && !stoppedBefore) return -1;
  reportAt(rt, kLayerMissingCode, true, arguments.names.command, path);
  return -1;
}

// --- building blocks -------------------------------------------------------------

void putU32(std::vector<uint8_t>& out, size_t& at, uint32_t value) {
  writeU32LE(out.data() + at, value);
  at += 4;
}

// Low word first, so the eight bytes are little-endian: 0x100000002 becomes 02 00 00 00 01 00 00
// 00.
void putU64(std::vector<uint8_t>& out, size_t& at, uint64_t value) {
  putU32(out, at, static_cast<uint32_t>(value));
  putU32(out, at, static_cast<uint32_t>(value >> 32));
}

// The payload of a variable or one of its elements, and SAVE's estimate of its size.
void buildVariablePayload(Runtime& rt, const VariableRef& ref, const ScriptVariable& variable,
                          std::vector<uint8_t>& payload, uint64_t& estimate) {
  // A reference stands for the whole variable, saved from element 0 together with its dimensions.
  // Otherwise one element is saved, with a dimension count of 0.
  const bool whole = ref.isReference != 0;
  const int64_t first = whole ? 0 : ref.element;
  const int64_t count = whole ? variable.elementCount : 1;
  const uint32_t dimensionCount = whole ? variable.dimensionCount : 0;
  // Type, dimension count and data length take 4 bytes each, and every dimension 4 more. Twelve
  // integers in two dimensions give a payload of 20 + 96 = 116 bytes and an estimate of 20 + 8 + 4
  // + 96 = 128.
  const uint64_t head = 12 + 4 * uint64_t{dimensionCount};

  // Strings are read ahead because their lengths decide the buffer's size. Each is stored as a
  // 4-byte length and its bytes, without a terminator.
  std::vector<std::string> texts;
  uint64_t dataLength = 8 * static_cast<uint64_t>(count);
  if (variable.type == kVariableString) {
    texts.resize(static_cast<size_t>(count));
    dataLength = 0;
    for (int64_t i = 0; i < count; ++i) {
      texts[i] = readString(rt, ref.number, first + i);
      dataLength += 4 + texts[i].size();
    }
    estimate = whole ? 20 + 4 * uint64_t{dimensionCount} + 4 + dataLength : texts[0].size() + kStringElementEstimateExtra;
  } else {
    estimate = whole ? 20 + 4 * uint64_t{dimensionCount} + 4 + dataLength : kNumberElementEstimate;
  }
  if (head + dataLength > UINT32_MAX) {
    payload.clear();  // too large for the format: compressBlock refuses it
    payload.shrink_to_fit();
    estimate = 0;
    return;
  }

  // The size must be exact, since the put functions do not check for the buffer's end; a change to
  // the fields written below also has to change head or dataLength.
  payload.resize(static_cast<size_t>(head + dataLength));
  size_t at = 0;
  putU32(payload, at, variable.type);
  putU32(payload, at, dimensionCount);
  for (uint32_t i = 0; i < dimensionCount; ++i) putU32(payload, at, static_cast<uint32_t>(variable.dimensions[i]));
  putU32(payload, at, static_cast<uint32_t>(dataLength));
  for (int64_t i = 0; i < count; ++i) {
    if (variable.type == kVariableInteger) {
      putU64(payload, at, static_cast<uint64_t>(readInteger(rt, ref.number, first + i)));
    } else if (variable.type == kVariableReal) {
      const double value = readReal(rt, ref.number, first + i);
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      putU64(payload, at, bits);
    } else {
      const std::string& text = texts[static_cast<size_t>(i)];
      putU32(payload, at, static_cast<uint32_t>(text.size()));
      if (!text.empty()) std::memcpy(payload.data() + at, text.data(), text.size());
      at += text.size();
    }
  }
}

// The payload of a layer image. A layer that has no buffer yet is stored as zeros.
void buildLayerPayload(const Layer& layer, std::vector<uint8_t>& payload, uint64_t& estimate) {
  const int32_t width = layer.width > 0 ? layer.width : 0;
  const int32_t height = layer.height > 0 ? layer.height : 0;
  // Four bytes per pixel, computed in 64 bits so that large sizes cannot wrap before the limit
  // check: 640 x 480 gives 1228800 bytes.
  const uint64_t pixelLength = static_cast<uint64_t>(width) * 4 * static_cast<uint64_t>(height);
  estimate = pixelLength + kLayerEstimateExtra;
  const uint64_t size = 8 + kLayerRecordBytes + pixelLength;
  if (size > UINT32_MAX) {
    payload.clear();
    estimate = 0;
    return;
  }
  // The zero fill matters: only width and height are set in the record, and the pixels stay zero
  // when the layer has none.
  payload.assign(static_cast<size_t>(size), 0);
  size_t at = 0;
  putU32(payload, at, kLayerRecordBytes);
  putU32(payload, at, static_cast<uint32_t>(pixelLength));
  // at still marks the start of the record here, and both offsets count from there.
  writeU32LE(payload.data() + at + kLayerRecordWidthOffset, static_cast<uint32_t>(width));
  writeU32LE(payload.data() + at + kLayerRecordHeightOffset, static_cast<uint32_t>(height));
  at += kLayerRecordBytes;
  if (layer.pixels && pixelLength > 0) std::memcpy(payload.data() + at, layer.pixels, static_cast<size_t>(pixelLength));
}

// Stages block `number` (already checked free). 0, or -1 after a message.
int stageBlock(Runtime& rt, const SaveArguments& arguments, const TreeNode* layerNode, uint32_t number) {
  std::vector<uint8_t> payload;
  uint64_t estimate = 0;
  uint8_t kind = kSaveKindVariable;
  try {
    if (layerNode) {
      kind = kSaveKindLayer;
      buildLayerPayload(*layerOf(layerNode), payload, estimate);
    } else {
      const ScriptVariable* variable = findVariable(rt, arguments.variable.number);
      if (!variable || variable->type < kVariableInteger || variable->type > kVariableString) {
        reportAtPlain(rt, kNoVariableCode, true);
        return -1;
      }
      buildVariablePayload(rt, arguments.variable, *variable, payload, estimate);
    }
  } catch (const std::bad_alloc&) {
    reportOutOfMemory(rt);
    return -1;
  }
  // An empty payload here is one too large for the format.
  if (payload.empty() || !compressBlock(kind, payload, estimate, rt.save.staged[number - 1])) {
    return showPlain(rt, kCompressError);
  }
  return 0;
}

// Writes every staged block into save file `fileName` (normalised). 0, or -1 after a
// message; the staged blocks are dropped only when the file has been written.
int writeStagedBlocks(Runtime& rt, const SaveCommandNames& names, const std::string& fileName) {
  const std::string folder = saveFolderPath(rt);
  if (!makeDirectories(folder)) return reportFileError(rt, names, fileName, errno);
  const std::string path = saveFilePath(folder, fileName);

  std::FILE* old = openRegularFile(path);
  // A missing old file is normal and leaves old null. Other errors stop here, before anything is
  // written, so an existing save that cannot be opened is not replaced by one lacking its blocks.
  if (!old && errno != ENOENT) return reportFileError(rt, names, fileName, errno);
  // Every save file ends in ".sd", so this name is never one of them; one left behind
  // by a crash is replaced.
  const std::string temporary = path + ".tmp";
  removeFile(temporary);
  // The x mode refuses an existing file, so the removal above has to come first.
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) {
    // Kept before fclose, which may change errno.
    const int error = errno;
    if (old) std::fclose(old);
    return reportFileError(rt, names, fileName, error);
  }

  SaveSink sink;
  sink.file = file;
  sink.spaceLeft = rt.save.simulatedDiskSpace;
  SaveWriteResult result = composeSaveFile(old, rt.save.staged, sink);
  if (old) std::fclose(old);
  int error = sink.errorNumber;
  if (result == SaveWriteResult::Ok && std::fflush(file) != 0) {
    result = SaveWriteResult::WriteFailed;
    error = errno;
  }
  // The file is closed whatever happened before, but a failure to close counts only when the
  // earlier steps succeeded, so the first error is the one reported.
  if (std::fclose(file) != 0 && result == SaveWriteResult::Ok) {
    result = SaveWriteResult::WriteFailed;
    error = errno;
  }
  // The contents should reach the disk before the file takes the save's name; otherwise a crash
  // could leave that name on incomplete data.
  if (result == SaveWriteResult::Ok && !syncFile(temporary)) {
    result = SaveWriteResult::WriteFailed;
    error = errno;
  }
  if (result == SaveWriteResult::Ok && !replaceFile(temporary, path)) {
    result = SaveWriteResult::WriteFailed;
    error = errno;
  }
  // The error number has been copied by now, so this removal cannot disturb what is reported.
  if (result != SaveWriteResult::Ok) removeFile(temporary);

  switch (result) {
    case SaveWriteResult::Ok:
      break;
    case SaveWriteResult::BadMagic:
    case SaveWriteResult::Damaged:
      reportAt(rt, kNotSaveFileCode, true, names.command, fileName);
      return -1;
    case SaveWriteResult::BadVersion:
      reportAt(rt, kVersionCode, true, names.command, fileName);
      return -1;
    case SaveWriteResult::NoMemory:
      reportOutOfMemory(rt);
      return -1;
    case SaveWriteResult::ReadFailed:
    case SaveWriteResult::WriteFailed:
      return reportFileError(rt, names, fileName, error);
  }
  // The file is in place; a failure to flush the folder entry leaves nothing to undo.
  syncFolder(folder);
  forgetFolderListings(rt);
  clearStagedBlocks(rt);
  return 0;
}

// --- loading ------------------------------------------------------------------------

const char* defineCommandOf(uint8_t type) {
  // The one caller has already limited the type to the range from integer to string, so the
  // default stands for string.
  switch (type) {
    case kVariableInteger: return "INTDEF";
    case kVariableReal: return "REALDEF";
    default: return "STRDEF";
  }
}

// Describes the variable's type and shape in a VariableTarget, has checkVariablePayload compare
// the block with it, and stores values only after that check has passed, so a block rejected there
// leaves the variable unchanged.
int loadVariableBlock(Runtime& rt, const SaveArguments& arguments, const SavedBlock& block) {
  const std::string_view command = arguments.names.command;
  if (block.kind == kSaveKindLayer) {
    reportAt(rt, kLayerBlockForVariableCode, true, command);
    return -1;
  }
  const VariableRef& ref = arguments.variable;
  const ScriptVariable* variable = findVariable(rt, ref.number);
  if (!variable) {
    reportAtPlain(rt, kNoVariableCode, true);
    return -1;
  }
  VariableTarget target;
  target.type = variable->type;
  target.dimensionCount = variable->dimensionCount;
  target.dimensions = variable->dimensions;
  target.elementCount = variable->elementCount;
  target.whole = ref.isReference != 0;
  target.element = target.whole ? 0 : ref.element;

  VariableData data;
  switch (checkVariablePayload(block.payload, target, data)) {
    case VariableCheck::Ok:
      break;
    case VariableCheck::TypeMismatch:
      // The message names the command that defines the variable's type, so a type without one
      // falls through to the invalid-data report.
      if (variable->type >= kVariableInteger && variable->type <= kVariableString) {
        reportAt(rt, kTypeMismatchCode, true, command, defineCommandOf(variable->type));
        return -1;
      }
      [[fallthrough]];
    case VariableCheck::StoredTypeInvalid:
    case VariableCheck::DimensionCountInvalid:
      reportAt(rt, kInvalidDataCode, true, command);
      return -1;
    case VariableCheck::DataTooLong:
    case VariableCheck::Overrun:
      reportAt(rt, kDataTooLongCode, true, command);
      return -1;
    case VariableCheck::DimensionCountMismatch:
      reportAt(rt, kDimensionCountCode, true, command);
      return -1;
    case VariableCheck::DimensionSizeMismatch:
      reportAt(rt, kDimensionSizeCode, true, command);
      return -1;
    case VariableCheck::Damaged:
      return showPlain(rt, kLoadError);
  }

  // Strings vary in length, so this position is carried from one nextSavedString call to the next;
  // numbers are found by their index instead.
  uint32_t position = 0;
  for (uint64_t i = 0; i < data.valueCount; ++i) {
    const int64_t element = target.element + static_cast<int64_t>(i);
    if (data.type == kVariableString) {
      if (storeString(rt, ref.number, element, nextSavedString(data, position)) < 0) return -1;
      continue;
    }
    // Reverses putU64: the value with index 3 has its low word at byte 24 and its high word at
    // byte 28.
    uint64_t bits = readU32LE(data.data + 8 * i) | (uint64_t{readU32LE(data.data + 8 * i + 4)} << 32);
    if (data.type == kVariableInteger) {
      storeInteger(rt, ref.number, element, static_cast<int64_t>(bits));
    } else {
      double value;
      std::memcpy(&value, &bits, sizeof value);
      storeReal(rt, ref.number, element, value);
    }
  }
  return 0;
}

// Replaces the layer instead of patching it: new pixels are filled, the old node is destroyed, and
// a fresh node with the same path and priority takes the pixels. The order matters, because the
// name, the priority and the covered area are taken from the old node, which cannot be used once
// destroyed.
int loadLayerBlock(Runtime& rt, const SaveArguments& arguments, const SavedBlock& block, TreeNode* node,
                   const std::string& path, int groupFlag) {
  const std::string_view command = arguments.names.command;
  if (block.kind != kSaveKindLayer) {
    reportAt(rt, kVariableBlockForLayerCode, true, command);
    return -1;
  }
  LayerImage image;
  switch (checkLayerPayload(block.payload, image)) {
    case LayerCheck::Ok:
      break;
    case LayerCheck::RecordLengthInvalid:
      reportAt(rt, kRecordLengthCode, true, command);
      return -1;
    case LayerCheck::Damaged:
      return showPlain(rt, kLoadError);
  }
  // The pixels first, so that a failure leaves the old layer in place.
  uint8_t* pixels = allocatePixels(rt, nullptr, image.width, image.height, node->name);
  if (!pixels) return -1;
  const size_t imageBytes = static_cast<size_t>(image.width) * 4 * static_cast<size_t>(image.height);
  if (imageBytes > 0) std::memcpy(pixels, image.pixels, imageBytes);
  // Clears whatever the buffer has beyond the image. pixelBufferBytes must not be smaller than
  // imageBytes, or the subtraction would wrap.
  std::memset(pixels + imageBytes, 0, static_cast<size_t>(pixelBufferBytes(image.width, image.height)) - imageBytes);

  // The area the old layer covered is recomposed; a group goes with its descendants.
  const int64_t priority = node->priority;
  markChildArea(node);
  if (groupFlag == kMatchGroup) destroyLayerTree(rt, node);
  else destroyLayer(rt, node);

  TreeNode* fresh = createNode(rt, rt.graphics.layerRoot, path, groupFlag, priority);
  Layer* layer = fresh ? createLayerRecord(rt, fresh) : nullptr;
  if (!layer) {
    // Until a layer record holds the pointer, the pixels belong to this function and have to be
    // freed here.
    std::free(pixels);
    return -1;
  }
  layer->width = image.width;
  layer->height = image.height;
  layer->pixels = pixels;
  if (groupFlag == kMatchGroup) {
    markWhole(*layer);
    markLayerArea(fresh);
  } else {
    markChildArea(fresh);
  }
  resetPacingReference(rt);
  return 0;
}

}  // namespace

// Without a file name the block is only staged; without a block number only the blocks staged
// earlier are written; with both, the new block goes into the file along with them. Layer path,
// file name and block number are checked before staging, so a rejected argument leaves the slots
// as they were.
int saveData(Runtime& rt, const SaveArguments& arguments) {
  const SaveCommandNames& names = arguments.names;
  TreeNode* layerNode = nullptr;
  std::string layerPath;
  int groupFlag = 0;
  if (arguments.layerPath && findSaveLayer(rt, arguments, layerNode, layerPath, groupFlag) < 0) return -1;

  std::string fileName;
  if (arguments.fileName) {
    if (const uint32_t code = saveFileName(*arguments.fileName, fileName)) {
      reportAt(rt, code, true, names.command, *arguments.fileName);
      return -1;
    }
  }

  if (arguments.block) {
    const int64_t number = *arguments.block;
    if (number < 1 || number > kSaveBlockCount) {
      reportAt(rt, kOutOfRangeCode, true, names.command, names.blockArgument, number, 1, kSaveBlockCount);
      return -1;
    }
    // A filled slot is refused, not overwritten. Block numbers start at 1, so block 3 uses slot 2.
    if (!rt.save.staged[number - 1].empty()) {
      reportAt(rt, kBlockStagedCode, true, names.command, names.blockArgument, number);
      return -1;
    }
    if (stageBlock(rt, arguments, layerNode, static_cast<uint32_t>(number)) < 0) return -1;
  }

  if (arguments.fileName) return writeStagedBlocks(rt, names, fileName);
  return 0;
}

// Looks up the layer first, so a missing one is reported before the file is opened. The file is
// closed again before the result is acted on; without a layer path the block goes to the variable.
int loadData(Runtime& rt, const SaveArguments& arguments) {
  const SaveCommandNames& names = arguments.names;
  TreeNode* layerNode = nullptr;
  std::string layerPath;
  int groupFlag = 0;
  if (arguments.layerPath && findSaveLayer(rt, arguments, layerNode, layerPath, groupFlag) < 0) return -1;

  const std::string_view scriptName = arguments.fileName.value_or(std::string_view());
  std::string fileName;
  if (const uint32_t code = saveFileName(scriptName, fileName)) {
    reportAt(rt, code, true, names.command, scriptName);
    return -1;
  }
  const std::string path = saveFilePath(saveFolderPath(rt), fileName);
  std::FILE* file = openRegularFile(path);
  if (!file) {
    reportAt(rt, kOpenFailedCode, true, names.command, names.fileArgument, fileName);
    return -1;
  }
  // The buffer has to be set before the first read from the stream.
  std::setvbuf(file, nullptr, _IOFBF, kLoadStreamBuffer);
  const int64_t number = arguments.block.value_or(0);
  // A missing or out-of-range number is passed on as 0 and not reported here: 3 stays 3, -1
  // becomes 0. Testing before the cast keeps a number above 32 bits from being cut down to a valid
  // one.
  const uint32_t blockNumber = number >= 1 && number <= kSaveBlockCount ? static_cast<uint32_t>(number) : 0;
  SavedBlock block;
  const SaveReadResult result = readSaveBlock(file, blockNumber, block);
  std::fclose(file);

  switch (result) {
    case SaveReadResult::Ok:
      break;
    case SaveReadResult::BadMagic:
      reportAt(rt, kNotSaveFileCode, true, names.command, fileName);
      return -1;
    case SaveReadResult::BadVersion:
      reportAt(rt, kVersionCode, true, names.command, fileName);
      return -1;
    case SaveReadResult::Absent:
      reportAt(rt, kBlockAbsentCode, true, names.command, names.blockArgument);
      return -1;
    case SaveReadResult::Damaged:
      return showPlain(rt, kLoadError);
    case SaveReadResult::NoMemory:
      return showPlain(rt, engineText(EngineText::LoadOutOfMemory, rt.app.language));
  }

  if (layerNode) return loadLayerBlock(rt, arguments, block, layerNode, layerPath, groupFlag);
  return loadVariableBlock(rt, arguments, block);
}

// Swapping with an empty vector also releases the memory, which clear() would keep. An empty slot
// is what saveData takes as free.
void clearStagedBlocks(Runtime& rt) {
  for (std::vector<uint8_t>& slot : rt.save.staged) std::vector<uint8_t>().swap(slot);
}

}  // namespace tamsel
