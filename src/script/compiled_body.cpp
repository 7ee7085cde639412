/*
 * Converts a script body file between its scrambled bytes and plain command records. Both
 * directions get the section positions from readBodyLayout, which needs only the header; the
 * header is never scrambled, so the layout is read before scrambleBodySections runs. Reading works
 * on a copy and deals the argument records out to the commands in order; writing gathers the
 * sections separately, joins them behind the header and scrambles the result in place.
 */
#include "script/compiled_body.h"

#include <algorithm>

#include "shared/byte_writer.h"

namespace tamsel {

bool readBodyLayout(const uint8_t* data, size_t size, BodyLayout& layout, std::string& problem) {
  ByteReader in(data, size);
  const uint8_t* tag = in.take(4);
  if (tag) std::copy(tag, tag + 4, layout.header.tag.begin());
  layout.header.version = in.u32();
  layout.commandCount = in.u32();
  for (uint32_t& sectionSize : layout.sectionSize) sectionSize = in.u32();
  layout.reserved = in.u32();
  if (in.failed) {
    problem = "the header runs past the end of the file";
    return false;
  }
  // The sections follow the header without gaps, in enum order. The sum is 64-bit because four
  // 32-bit sizes could wrap a 32-bit total and pass the check below. After a false return the
  // offsets may lie outside the file.
  uint64_t offset = kScriptBodyHeaderSize;
  for (int i = 0; i < 4; ++i) {
    layout.sectionOffset[i] = static_cast<size_t>(offset);
    offset += layout.sectionSize[i];
  }
  if (offset > size) {
    problem = "the sections run past the end of the file";
    return false;
  }
  // A command record (id, count, 16-bit field) and a line entry take four bytes each, so one
  // product serves both sections: 10 commands need 40 bytes in each. Larger sections pass.
  const uint64_t entries = static_cast<uint64_t>(layout.commandCount) * kCommandRecordSize;
  if (entries > layout.sectionSize[kSectionCommands] || entries > layout.sectionSize[kSectionLines]) {
    problem = "the command count is larger than the command or line section";
    return false;
  }
  return true;
}

void scrambleBodySections(uint8_t* data, const BodyLayout& layout, const ScriptBodyKey& key) {
  for (int section = 0; section < 4; ++section) {
    uint8_t* p = data + layout.sectionOffset[section];
    const uint32_t size = layout.sectionSize[section];
    // The key starts again at its first byte in every section. Nothing is bounds-checked here: the
    // layout must have passed readBodyLayout for this same data.
    for (uint32_t i = 0; i < size; ++i) p[i] ^= key[i & 3];
  }
}

bool readScriptBodyFile(const uint8_t* data, size_t size, const ScriptBodyKey& key, ScriptBodyFile& out,
                        std::string& problem) {
  BodyLayout layout;
  if (!readBodyLayout(data, size, layout, problem)) return false;
  std::vector<uint8_t> copy(data, data + size);
  scrambleBodySections(copy.data(), layout, key);
  out.header = layout.header;
  out.reserved = layout.reserved;

  const uint8_t* commands = copy.data() + layout.sectionOffset[kSectionCommands];
  const uint8_t* lines = copy.data() + layout.sectionOffset[kSectionLines];
  ByteReader arguments(copy.data() + layout.sectionOffset[kSectionArguments], layout.sectionSize[kSectionArguments]);
  out.commands.assign(layout.commandCount, {});
  for (uint32_t i = 0; i < layout.commandCount; ++i) {
    CommandInstance& command = out.commands[i];
    const uint8_t* record = commands + i * kCommandRecordSize;
    command.id = record[0];
    command.unused = readU16LE(record + 2);
    command.line = readU32LE(lines + i * 4);
    const uint8_t count = record[1];
    // Argument records do not name their command: counts of 2, 0 and 1 give command 0 bytes 0..23,
    // command 1 nothing and command 2 bytes 24..35. Testing the whole run first keeps the reads
    // below inside the section. On failure `out` stays partly filled.
    if (!arguments.canRead(static_cast<size_t>(count) * kArgumentRecordSize)) {
      problem = "the arguments of command " + std::to_string(i) + " run past the argument section";
      return false;
    }
    command.arguments.resize(count);
    for (ArgumentRecordData& argument : command.arguments) {
      argument.descriptor = arguments.u8();
      argument.unused = arguments.u8();
      argument.valueType = arguments.u8();
      argument.assignOperator = arguments.u8();
      argument.length = arguments.u32();
      argument.offset = arguments.u32();
    }
  }
  const uint8_t* expressions = copy.data() + layout.sectionOffset[kSectionExpressions];
  out.expressions.assign(expressions, expressions + layout.sectionSize[kSectionExpressions]);
  return true;
}

std::vector<uint8_t> writeScriptBodyFile(const ScriptBodyFile& file, const ScriptBodyKey& key) {
  ByteWriter commands, arguments, lines;
  for (const CommandInstance& command : file.commands) {
    commands.u8(command.id);
    commands.u8(static_cast<uint8_t>(command.arguments.size()));
    commands.u16(command.unused);
    for (const ArgumentRecordData& argument : command.arguments) {
      arguments.u8(argument.descriptor);
      arguments.u8(argument.unused);
      arguments.u8(argument.valueType);
      arguments.u8(argument.assignOperator);
      arguments.u32(argument.length);
      arguments.u32(argument.offset);
    }
    lines.u32(command.line);
  }
  ByteWriter out;
  out.raw(file.header.tag.data(), 4);
  out.u32(file.header.version);
  out.u32(static_cast<uint32_t>(file.commands.size()));
  out.u32(static_cast<uint32_t>(commands.size()));
  out.u32(static_cast<uint32_t>(arguments.size()));
  out.u32(static_cast<uint32_t>(file.expressions.size()));
  out.u32(static_cast<uint32_t>(lines.size()));
  out.u32(file.reserved);
  out.raw(commands.bytes.data(), commands.size());
  out.raw(arguments.bytes.data(), arguments.size());
  out.raw(file.expressions.data(), file.expressions.size());
  out.raw(lines.bytes.data(), lines.size());

  // Takes the offsets from the finished header, so scrambling covers the same ranges a reader will
  // compute.
  BodyLayout layout;
  std::string ignored;
  readBodyLayout(out.bytes.data(), out.bytes.size(), layout, ignored);
  scrambleBodySections(out.bytes.data(), layout, key);
  // `bytes` is a member of a local, so a plain return would copy it.
  return std::move(out.bytes);
}

}  // namespace tamsel
