#pragma once
// Layouts of the compiled files in "tmbin\", byte by byte. All integers are
// little-endian; a "string" is Shift-JIS bytes ended by a zero byte unless a
// length is given. Every file starts with a 4-byte tag and a u32 version; the
// runtime checks only the version of the script totals (466). Tags are written
// by the tools and never checked.
//
// Command definitions "tmbin\tmc.tbn"
//   0   4  tag "TMC\0"
//   4   4  version
//   8   4  command count N
//   12  4  reserved
//   16  .. N definitions; the command id is the position (0-based):
//          string name, u8 descriptor count A,
//          A x (string descriptor name, u8 ArgumentKind, u8 RangeCheckCode)
//   ..  .. 37 strings: texts of the C library's error numbers 0..36
//   ..  256 the input-code map: entry i is the virtual-key code behind the key
//          system variables 112 + i, 246 + i and 380 + i
//
// Script totals "tmbin\tmt.tbn"
//   0 tag "TMT\0" | 4 version, must be 466 | 8 u32 highest variable number V
//   (the variable table has V + 1 records) | 12 u32 a count published as a
//   numeric system variable
//
// Script list "tmbin\tmt_list.tbn"
//   0 tag "TMLS" | 4 version | 8 u32 script count S | 12 S entries:
//   u32 script number (< S), u32 name length L, L bytes of the script's source
//   file name (no terminator), 16 reserved bytes
//
// Labels "tmbin\tml.tbn"
//   0 tag "TML\0" | 4 version | 8 u32 label count Q
//   12    256 x u32: index of the first label whose hash has this top byte
//   1036  Q labels, sorted by the top byte of their hash:
//         u8 name length L, L name bytes, u32 CRC-32 of the name, i32 command
//         index in its script, u16 script number, u8 IF depth, u8 LOOP depth
//
// Variable definitions "tmbin\tmv.tbn"
//   0 tag "TMV\0" | 4 version | 8 u16 definition count | 10 definitions:
//   u8 scope (1 global, 2 script-local, others skipped), u16 script number,
//   u16 variable number, u8 type (1 integer, 2 real, 3 string), u8 dimension
//   count D (at most 8), D x u32 sizes, then the initial value: integer: i64;
//   real: IEEE double; string: u16 length M and M bytes of an expression
//   evaluated as text when the variable is initialised; other types: nothing
//
// Error texts "tmbin\tme.tbn"
//   0 tag "TME\0" | 4 version | 8 u32 entry count (at most 256 are used) |
//   12 reserved | 16 entries: u32 message code, string text
//
// Script body "tmbin\tmt%05d.tbn" (script number in five digits)
//   0 tag "TMB\0" | 4 version | 8 u32 command count K
//   12 u32 command section size | 16 argument section size
//   20 expression section size  | 24 line section size | 28 reserved
//   32 the four sections in this order:
//     commands:    K x 4 bytes: u8 command id, u8 argument count (at most 99),
//                  2 bytes not read
//     arguments:   per command its ArgumentRecords, 12 bytes each (below)
//     expressions: the expression bytecode of every argument
//     lines:       K x u32 source line numbers
//   Each section is scrambled on its own: byte i of a section is XORed with
//   byte (i mod 4) of the script-body key.
//
// ArgumentRecord (12 bytes)
//   0 u8 descriptor index into the command's definition | 1 not read
//   2 u8 value type: 1 integer, 2 real, 3 string (integer arithmetic),
//     4 string (real arithmetic) | 3 u8 AssignOperator (0 set, 1 add,
//     2 subtract, 3 multiply, 4 divide; assignments also use 5..8)
//   4 u32 expression length | 8 u32 expression offset in the expression section
//   Records that are not expressions: the second and third record of IF and the
//   second of ELSEIF and LOOP hold a command index in the length field (0: none);
//   the first record of MSGEND is a mark copied as two u32 values. At load time
//   the first record of GOTO may get 0x10000000 + label index as its length, and
//   records of GOSUB's descriptor 0 the label index in bytes 2..3.

#include <array>
#include <cstdint>

#include "shared/byte_reader.h"
#include "shared/command_ids.h"

namespace tamsel {

constexpr uint32_t kCompiledVersion = 466;

constexpr char kCommandDefinitionsFile[] = "tmbin\\tmc.tbn";
constexpr char kScriptTotalsFile[] = "tmbin\\tmt.tbn";
constexpr char kScriptListFile[] = "tmbin\\tmt_list.tbn";
constexpr char kLabelsFile[] = "tmbin\\tml.tbn";
constexpr char kVariablesFile[] = "tmbin\\tmv.tbn";
constexpr char kErrorTextsFile[] = "tmbin\\tme.tbn";
constexpr char kConfigurationFile[] = "tmbin\\tmcfg.tbn";

// Tags our tools write.
using FileTag = std::array<uint8_t, 4>;
constexpr FileTag kCommandDefinitionsTag{'T', 'M', 'C', 0};
constexpr FileTag kScriptTotalsTag{'T', 'M', 'T', 0};
constexpr FileTag kScriptListTag{'T', 'M', 'L', 'S'};
constexpr FileTag kLabelsTag{'T', 'M', 'L', 0};
constexpr FileTag kVariablesTag{'T', 'M', 'V', 0};
constexpr FileTag kErrorTextsTag{'T', 'M', 'E', 0};
constexpr FileTag kConfigurationTag{'T', 'M', 'C', 'F'};
constexpr FileTag kScriptBodyTag{'T', 'M', 'B', 0};

// The tag and version every compiled file starts with.
struct FileHeader {
  FileTag tag{};
  uint32_t version = kCompiledVersion;
};

constexpr int kErrnoTextCount = 37;
constexpr int kInputCodeMapSize = 256;
constexpr int kLabelFirstIndexCount = 256;
constexpr size_t kLabelTableOffset = 1036;
constexpr size_t kVariableDefinitionsOffset = 10;
constexpr int kMaxDimensions = 8;
constexpr int kMaxArgumentsPerCommand = 99;
constexpr size_t kCommandRecordSize = 4;
constexpr size_t kArgumentRecordSize = 12;
constexpr size_t kScriptBodyHeaderSize = 32;
constexpr uint32_t kResolvedLabelBase = 0x10000000;

// The text whose CRC-32 gives the script-body key, shared with the tools.
constexpr char kScriptBodyKeyText[] = "Q7vR2x";

using ScriptBodyKey = std::array<uint8_t, 4>;

// ArgumentKind of a command descriptor.
enum ArgumentKind : uint8_t { kArgumentNumeric = 0, kArgumentString = 1, kArgumentRaw = 2, kArgumentUnread = 3 };

// Value types of ArgumentRecords.
enum ValueType : uint8_t { kValueInteger = 1, kValueReal = 2, kValueString = 3, kValueStringReal = 4 };

// Command ids (the loader looks into the records of the flow commands) are in
// shared/command_ids.h.

// True when record `position` (1-based) of a command with `id` holds a command
// index rather than an expression.
constexpr bool isJumpTargetRecord(uint8_t id, int position) {
  return (id == kCommandIf && (position == 2 || position == 3)) ||
         ((id == kCommandElseIf || id == kCommandLoop) && position == 2);
}

// True when the record is neither an expression nor a jump target.
constexpr bool isMarkRecord(uint8_t id, int position) { return id == kCommandMessageEnd && position == 1; }

// Fields of an ArgumentRecord in memory.
inline uint8_t recordDescriptor(const uint8_t* record) { return record[0]; }
inline uint8_t recordValueType(const uint8_t* record) { return record[2]; }
inline uint8_t recordAssignOperator(const uint8_t* record) { return record[3]; }
inline uint16_t recordLabelIndex(const uint8_t* record) { return readU16LE(record + 2); }
inline uint32_t recordLength(const uint8_t* record) { return readU32LE(record + 4); }
inline uint32_t recordOffset(const uint8_t* record) { return readU32LE(record + 8); }

}  // namespace tamsel
