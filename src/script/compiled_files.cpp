/*
 * Turns each compiled file format into a plain struct and back, with a reader and a writer that
 * handle the fields in the same order, so both halves of a pair must change together. Where a file
 * holds a 32-bit item count, the reader checks it against the bytes that remain, sizes its vector
 * and then fills the elements in file order. It stops at the first failure with a message in
 * problem; the output struct may then be partly filled.
 */
#include "script/compiled_files.h"

#include <algorithm>
#include <cstdio>

#include "shared/byte_writer.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

// If the tag cannot be taken, header.tag keeps its earlier value. Nothing is returned: each caller
// tests in.failed after it has read the rest of its fixed header.
void readHeader(ByteReader& in, FileHeader& header) {
  const uint8_t* tag = in.take(4);
  if (tag) std::copy(tag, tag + 4, header.tag.begin());
  header.version = in.u32();
}

void writeHeader(ByteWriter& out, const FileHeader& header) {
  out.raw(header.tag.data(), header.tag.size());
  out.u32(header.version);
}

// Returns false so that a reader can set its message and leave in a single return statement.
bool fail(std::string& problem, std::string text) {
  problem = std::move(text);
  return false;
}

bool truncated(std::string& problem, const std::string& what) {
  return fail(problem, what + " runs past the end of the file");
}

// A count of items that each take at least `minimumSize` bytes must fit the rest
// of the file; checked before anything is allocated for them.
bool countFits(const ByteReader& in, uint64_t count, size_t minimumSize) {
  // Dividing avoids a product that could overflow. With 100 bytes left and 24 per item, 100 / 24
  // gives 4, so a count of 4 passes and 5 is refused.
  return count <= in.remaining() / minimumSize;
}

}  // namespace

// --- command definitions -----------------------------------------------------

bool readCommandDefinitions(const uint8_t* data, size_t size, CommandDefinitionFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  const uint32_t count = in.u32();
  out.reserved = in.u32();
  if (in.failed) return truncated(problem, "the header");
  // Each definition takes at least its name's terminator and its descriptor count.
  if (!countFits(in, count, 2)) return fail(problem, "the command count is larger than the file");
  // Replaces whatever out held before, so a reused struct keeps no old commands. The position in
  // this vector becomes the command id.
  out.commands.assign(count, {});
  for (uint32_t id = 0; id < count; ++id) {
    CommandDefinition& command = out.commands[id];
    command.name = std::string(in.cstring());
    const uint8_t descriptors = in.u8();
    // Tested before the descriptor count is used, so the vector is not sized from a read that
    // failed.
    if (in.failed) return truncated(problem, "command definition " + std::to_string(id));
    command.arguments.resize(descriptors);
    // The count is a single byte, so at most 255 descriptors exist here. That bound lets the loop
    // run to its end without a test; the check after it catches a file that ended anywhere inside.
    for (ArgumentDescriptor& descriptor : command.arguments) {
      descriptor.name = std::string(in.cstring());
      descriptor.kind = in.u8();
      descriptor.rangeCheck = in.u8();
    }
    if (in.failed) return truncated(problem, "the descriptors of command " + std::to_string(id));
  }
  // The texts have no count of their own in the file: the fixed size of errnoTexts decides how
  // many strings are consumed, and the input-code map is expected right behind the last one.
  for (std::string& text : out.errnoTexts) text = std::string(in.cstring());
  if (in.failed) return truncated(problem, "the error-number texts");
  const uint8_t* map = in.take(kInputCodeMapSize);
  if (!map) return truncated(problem, "the input-code map");
  std::copy(map, map + kInputCodeMapSize, out.inputCodeMap.begin());
  return true;
}

std::vector<uint8_t> writeCommandDefinitions(const CommandDefinitionFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  out.u32(static_cast<uint32_t>(file.commands.size()));
  out.u32(file.reserved);
  for (const CommandDefinition& command : file.commands) {
    out.cstring(command.name);
    out.u8(static_cast<uint8_t>(command.arguments.size()));
    for (const ArgumentDescriptor& descriptor : command.arguments) {
      out.cstring(descriptor.name);
      out.u8(descriptor.kind);
      out.u8(descriptor.rangeCheck);
    }
  }
  for (const std::string& text : file.errnoTexts) out.cstring(text);
  out.raw(file.inputCodeMap.data(), file.inputCodeMap.size());
  // bytes is a member of a local object, so without the move it would be copied on return.
  return std::move(out.bytes);
}

// --- script totals -------------------------------------------------------------

bool readScriptTotals(const uint8_t* data, size_t size, ScriptTotalsFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  out.variableCount = in.u32();
  out.publishedCount = in.u32();
  if (in.failed) return truncated(problem, "the header");
  return true;
}

std::vector<uint8_t> writeScriptTotals(const ScriptTotalsFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  out.u32(file.variableCount);
  out.u32(file.publishedCount);
  return std::move(out.bytes);
}

// --- script list ---------------------------------------------------------------

bool readScriptList(const uint8_t* data, size_t size, ScriptListFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  const uint32_t count = in.u32();
  if (in.failed) return truncated(problem, "the header");
  // The smallest entry has an empty name: 4 bytes of number, 4 of length and 16 reserved make 24.
  if (!countFits(in, count, 24)) return fail(problem, "the script count is larger than the file");
  out.entries.assign(count, {});
  for (uint32_t i = 0; i < count; ++i) {
    ScriptListEntry& entry = out.entries[i];
    entry.number = in.u32();
    const uint32_t length = in.u32();
    entry.fileName = std::string(in.bytes(length));
    const uint8_t* reserved = in.take(entry.reserved.size());
    // Has to come before the copy, which reads through the pointer that take returned. It also
    // covers the number, the length and the name of this entry.
    if (in.failed) return truncated(problem, "script list entry " + std::to_string(i));
    std::copy(reserved, reserved + entry.reserved.size(), entry.reserved.begin());
  }
  return true;
}

std::vector<uint8_t> writeScriptList(const ScriptListFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  out.u32(static_cast<uint32_t>(file.entries.size()));
  for (const ScriptListEntry& entry : file.entries) {
    out.u32(entry.number);
    out.u32(static_cast<uint32_t>(entry.fileName.size()));
    out.raw(entry.fileName);
    out.raw(entry.reserved.data(), entry.reserved.size());
  }
  return std::move(out.bytes);
}

// --- labels --------------------------------------------------------------------

bool readLabels(const uint8_t* data, size_t size, LabelFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  const uint32_t count = in.u32();
  // The table is stored as found, without comparing its values with the label count. Code that
  // starts from one of these indexes has to bound it, as findLabel does with its loop condition.
  for (uint32_t& first : out.firstIndex) first = in.u32();
  if (in.failed) return truncated(problem, "the header");
  // A label with an empty name takes 1 byte of length, 4 of hash, 4 of command index, 2 of script
  // number and 1 for each depth, which makes 13.
  if (!countFits(in, count, 13)) return fail(problem, "the label count is larger than the file");
  out.labels.assign(count, {});
  for (uint32_t i = 0; i < count; ++i) {
    LabelEntry& label = out.labels[i];
    const uint8_t length = in.u8();
    label.name = std::string(in.bytes(length));
    label.hash = in.u32();
    label.commandIndex = in.i32();
    label.scriptNumber = in.u16();
    label.ifDepth = in.u8();
    label.loopDepth = in.u8();
    if (in.failed) return truncated(problem, "label " + std::to_string(i));
  }
  return true;
}

std::vector<uint8_t> writeLabels(const LabelFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  out.u32(static_cast<uint32_t>(file.labels.size()));
  for (uint32_t first : file.firstIndex) out.u32(first);
  for (const LabelEntry& label : file.labels) {
    const size_t length = std::min<size_t>(label.name.size(), 255);
    out.u8(static_cast<uint8_t>(length));
    out.raw(label.name.data(), length);
    out.u32(label.hash);
    out.i32(label.commandIndex);
    out.u16(label.scriptNumber);
    out.u8(label.ifDepth);
    out.u8(label.loopDepth);
  }
  return std::move(out.bytes);
}

LabelFile buildLabelFile(std::vector<LabelEntry> labels) {
  // A hash already present in the input is overwritten, so callers need to fill in only the other
  // fields.
  for (LabelEntry& label : labels) label.hash = crc32(label.name);
  // Only the top byte is compared, because the first-index table needs no finer order. The stable
  // sort keeps labels with the same top byte in input order, so of two labels with the same name
  // findLabel meets the earlier one first.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const LabelEntry& a, const LabelEntry& b) { return (a.hash >> 24) < (b.hash >> 24); });
  LabelFile file;
  // Starting a search at the label count ends it at once, which is the right result for a top byte
  // that no label has.
  file.firstIndex.fill(static_cast<uint32_t>(labels.size()));
  // Walks backwards so that the lowest index of each top byte is written last and stays. With top
  // bytes 2, 2, 5 the steps set entry 5 to 2, entry 2 to 1 and then entry 2 to 0; the other
  // entries keep 3.
  for (size_t i = labels.size(); i-- > 0;) file.firstIndex[labels[i].hash >> 24] = static_cast<uint32_t>(i);
  file.labels = std::move(labels);
  return file;
}

// --- variable definitions ------------------------------------------------------

namespace {

// Reads one definition and leaves the reader at the start of the next. False stands for either too
// many dimensions or a file that ended early; the caller reports both with one message.
bool readVariableDefinition(ByteReader& in, VariableDefinition& out) {
  out.scope = in.u8();
  out.scriptNumber = in.u16();
  out.number = in.u16();
  out.type = in.u8();
  const uint8_t dimensionCount = in.u8();
  // The limit is enforced before the vector is sized. A count of 9 is refused here even if the
  // file holds all nine sizes.
  if (in.failed || dimensionCount > kMaxDimensions) return false;
  out.dimensions.resize(dimensionCount);
  for (uint32_t& size : out.dimensions) size = in.u32();
  // The type selects at most one of the three values, so the others are reset and keep nothing
  // from an earlier use of out.
  out.integerValue = 0;
  out.realValue = 0.0;
  out.initialExpression.clear();
  switch (out.type) {
    case 1: out.integerValue = in.i64(); break;
    case 2: out.realValue = in.f64(); break;
    case 3: {
      const uint16_t length = in.u16();
      out.initialExpression = std::string(in.bytes(length));
      break;
    }
    // An unknown type is not an error. It has no value bytes, so the next definition starts
    // directly after the dimensions.
    default: break;
  }
  return !in.failed;
}

}  // namespace

bool readVariables(const uint8_t* data, size_t size, VariableFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  const uint16_t count = in.u16();
  if (in.failed) return truncated(problem, "the header");
  // No check against the remaining bytes is made here: the 16-bit count already limits the
  // allocation to 65535 definitions, and a count too large for the file fails on the first
  // definition that is cut off.
  out.definitions.assign(count, {});
  for (uint32_t i = 0; i < count; ++i) {
    if (!readVariableDefinition(in, out.definitions[i])) {
      return fail(problem, "variable definition " + std::to_string(i) + " is damaged or runs past the end of the file");
    }
  }
  return true;
}

std::vector<uint8_t> writeVariables(const VariableFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  out.u16(static_cast<uint16_t>(file.definitions.size()));
  for (const VariableDefinition& definition : file.definitions) {
    out.u8(definition.scope);
    out.u16(definition.scriptNumber);
    out.u16(definition.number);
    out.u8(definition.type);
    out.u8(static_cast<uint8_t>(definition.dimensions.size()));
    for (uint32_t size : definition.dimensions) out.u32(size);
    // Must match the switch in readVariableDefinition. Bytes written for any other type would be
    // taken for the start of the next definition.
    switch (definition.type) {
      case 1: out.i64(definition.integerValue); break;
      case 2: out.f64(definition.realValue); break;
      case 3:
        out.u16(static_cast<uint16_t>(definition.initialExpression.size()));
        out.raw(definition.initialExpression);
        break;
      default: break;
    }
  }
  return std::move(out.bytes);
}

// --- error texts ---------------------------------------------------------------

bool readErrorTexts(const uint8_t* data, size_t size, size_t limit, ErrorTextFile& out, std::string& problem) {
  ByteReader in(data, size);
  readHeader(in, out.header);
  const uint32_t count = in.u32();
  out.reserved = in.u32();
  if (in.failed) return truncated(problem, "the header");
  // Limited before the size check, so only the entries that will be used have to fit. With a count
  // of 300 and a limit of 256, 256 entries are read and the rest of the file is ignored.
  const size_t used = std::min<size_t>(count, limit);
  // Each entry takes at least 4 bytes of code and the terminator of an empty text.
  if (!countFits(in, used, 5)) return fail(problem, "the entry count is larger than the file");
  out.entries.assign(used, {});
  for (size_t i = 0; i < used; ++i) {
    out.entries[i].code = in.u32();
    out.entries[i].text = std::string(in.cstring());
    if (in.failed) return truncated(problem, "error text " + std::to_string(i));
  }
  return true;
}

std::vector<uint8_t> writeErrorTexts(const ErrorTextFile& file) {
  ByteWriter out;
  writeHeader(out, file.header);
  // Counts the entries held in memory. After a read that stopped at its limit, this is the reduced
  // number and not the count of the source file.
  out.u32(static_cast<uint32_t>(file.entries.size()));
  out.u32(file.reserved);
  for (const ErrorTextEntry& entry : file.entries) {
    out.u32(entry.code);
    out.cstring(entry.text);
  }
  return std::move(out.bytes);
}

// --- shared --------------------------------------------------------------------

ScriptBodyKey scriptBodyKey() {
  const uint32_t crc = crc32(std::string_view(kScriptBodyKeyText));
  // The casts keep the low 8 bits of each shifted value: a CRC of 0x12345678 would give 0x12,
  // 0x34, 0x56, 0x78. The order matters, since byte i of a section is combined with key byte i mod
  // 4.
  return {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
          static_cast<uint8_t>(crc)};
}

std::string scriptBodyFileName(uint32_t scriptNumber) {
  char name[32];
  // Five digits are a minimum width, so numbers above 99999 are written in full. Even a ten-digit
  // number needs only 24 bytes with the terminator, which fits the buffer.
  std::snprintf(name, sizeof name, "tmbin\\tmt%05u.tbn", scriptNumber);
  return name;
}

}  // namespace tamsel
