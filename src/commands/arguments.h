#pragma once
// The command handler contract: how a handler reads its arguments, writes its
// results and makes its task wait.
//
// A command instance carries up to 99 ArgumentRecords; each names a descriptor of
// the command's definition (its index is the argument's identity: "argument 3" is
// descriptor 3) and the code of its expression. readArguments decodes them by the
// descriptor's ArgumentKind into the one shared ArgumentTable:
//   numeric  evaluated to a signed 64-bit integer (reals truncate toward zero)
//   string   evaluated to a text in the position's 4096-byte buffer
//   raw      not evaluated: the handler evaluates the code itself when it wants;
//            its variable reference is resolved when first asked for
//   other    nothing
// and tests every numeric value against its descriptor's RangeCheckCode. An
// absent descriptor keeps no value: handlers test presence first.
//
// RangeCheckCode: 1 value >= 0, 2 value >= 1 (signed 64-bit; 101010 with the
// minimum); 3..22 a range tested on the low 32 bits as unsigned value - minimum <=
// maximum - minimum (101000 with minimum and maximum); 23 -1..16777215 (101020);
// 24 0..16777215 (101030); 25, 26 0..screen width/height - 1 (101000); 27 0..3
// (below 0: 101220; above 3: 101210 with 3). Every message gets the command's
// name, the descriptor's name and the value, then the bounds; all are fatal and
// carry the script location.
//
// The table is rewritten by every readArguments: take what you need from it before
// calling anything that may run another command's reader. Handlers are not
// re-entrant.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/evaluator_state.h"

namespace tamsel {

struct Runtime;
struct PreparedExpression;

constexpr int kMaxArgumentPositions = 99;
constexpr int kDescriptorSlots = 256;  // descriptor indices are bytes

struct ArgumentPosition {
  uint8_t descriptor = 0;
  uint8_t kind = 0;             // the descriptor's ArgumentKind
  uint8_t valueType = 0;
  uint8_t assignOperator = 0;
  uint32_t length = 0;          // of the expression code
  uint32_t offset = 0;          // in the script's expression section
  const uint8_t* code = nullptr; // the expression code (kept for every kind)
  const PreparedExpression* prepared = nullptr;  // its prepared form, when it has one
  int64_t integer = 0;          // numeric arguments; strings leave it as it was
  std::unique_ptr<char[]> text; // 4096 bytes, allocated on the first string here
  uint32_t textLength = 0;
  VariableRef reference;        // the last variable the expression referred to
  bool referencePending = false; // raw: `reference` is resolved on the first request
};

struct ArgumentTable {
  // 1-based position of each descriptor in the running command, 0 when absent.
  uint8_t positionOf[kDescriptorSlots] = {};
  ArgumentPosition positions[kMaxArgumentPositions + 1];  // 1..99
  uint8_t count = 0;
};

// Decodes the running command's arguments for command `id`: 0, or -1 after a
// range error (later arguments are not evaluated) or when an evaluation stopped
// the program.
int readArguments(Runtime& rt, int id);
// The same, with every string argument evaluated as a string expression (value
// type 3) whatever its record's value type byte says (GOSUB keeps a label index
// in that byte).
int readArgumentsForcingText(Runtime& rt, int id, bool textAsString);
// Decodes the records only, evaluating nothing whatever the descriptors' kinds, as
// if all were raw: for handlers that evaluate every argument their own way (the
// variable definitions, whose variable must not be read before it is defined).
int readArgumentRecords(Runtime& rt, int id);

// The descriptor, or null when it is absent from the running command.
const ArgumentPosition* argumentAt(const Runtime& rt, int descriptor);
ArgumentPosition* argumentAt(Runtime& rt, int descriptor);

inline bool hasArgument(const Runtime& rt, int descriptor) { return argumentAt(rt, descriptor) != nullptr; }
// Value of a numeric argument; `fallback` when absent.
int64_t argumentInteger(const Runtime& rt, int descriptor, int64_t fallback = 0);
// The integer of a number argument whatever kind the game's definitions give it: a
// numeric one has it from its evaluation, a raw one is evaluated now; a string one
// leaves `value` as it was. False when that evaluation stopped the program.
bool readIntegerOfAnyKind(Runtime& rt, int descriptor, int64_t& value);
// The same for an optional argument: true with `value` when the descriptor is
// present and read; false (`value` 0) when it is absent or the program stopped.
bool presentInteger(Runtime& rt, int descriptor, int64_t& value);
// Text of a string argument; "" when absent.
std::string_view argumentText(const Runtime& rt, int descriptor);
// The variable element a result goes to (out-parameters); a zero reference when
// absent. Numeric and string arguments have it from their evaluation; a raw one is
// evaluated for it, once, in reference-only mode (evaluateTargetReference): the
// element it names, its value not read. After a failed resolution the program is
// stopping and the reference is a zero one.
VariableRef argumentReference(Runtime& rt, int descriptor);
uint8_t argumentOperator(const Runtime& rt, int descriptor);

// --- evaluation on demand -------------------------------------------------------
// Evaluates the descriptor's code again (raw arguments included) with the entry
// for its value type; absent descriptors give 0, 0.0 or "". The text goes into the
// position's buffer. The variable reference of the position is updated.

int64_t evaluateArgumentInteger(Runtime& rt, int descriptor);
double evaluateArgumentReal(Runtime& rt, int descriptor);
std::string_view evaluateArgumentText(Runtime& rt, int descriptor);
// Reference-only evaluation (variable definitions): see evaluateReference.
int evaluateArgumentReference(Runtime& rt, int descriptor, int64_t* subscripts, int capacity);

// --- results into variables ---------------------------------------------------------
// 0 stored; -1 when the element is outside the variable (no message) or after
// reporting 101140 (a number into a text variable or a text into a numeric one).
// Integers into a real variable are converted.

int storeResultInteger(Runtime& rt, const VariableRef& target, int64_t value);
int storeResultReal(Runtime& rt, const VariableRef& target, double value);
int storeResultText(Runtime& rt, const VariableRef& target, std::string_view text);
// "" into a text variable, 0 into any other: the answer about something missing.
int storeResultEmpty(Runtime& rt, const VariableRef& target);

// --- waiting -----------------------------------------------------------------------
// Each sets the running task's wait state and returns -1, the handler's result:
//   frames:        the task skips `frames` turns;
//   milliseconds:  the task waits until the clock has moved on by `ms`;
//   message:       the task waits until the message display clears inMessage;
// plain yield: return -1 without any of these; the task goes on next frame.

int waitFrames(Runtime& rt, uint32_t frames);
int waitMilliseconds(Runtime& rt, uint32_t milliseconds);
int waitForMessage(Runtime& rt);
// Makes the running command run again in the task's next turn; returns -1.
int repeatCommand(Runtime& rt);

// The values range check `code` lets through, as people read them ("0..256",
// ">= 1"); "" for no check. For the command reference.
std::string rangeCheckText(uint8_t code);

}  // namespace tamsel
