#pragma once
// The variable store: numbered script variables of 64-bit integers, doubles or
// Shift-JIS texts, scalars or arrays of up to eight dimensions. Numbers 0..999 are
// system variables, answered by the runtime when read (system_variables.h); their
// records only say their type and dimensions. Numbers from 1000 up are user
// variables held here. The table has V + 1 records (V from the script totals).
//
// Element indices are linear, the last subscript varying fastest. A store or an
// assignment to an element outside the variable is ignored without a message.
//
// Messages (fatal, with the script location): 101100 (element count above
// 4000000, with 4000000), 101110 (a dimension of zero or less), 101140 (a value of
// the wrong kind for the variable), 108010 (a variable number without a record),
// 900070 (a definition naming a variable outside the table, or a damaged
// definitions image), 100010 (out of memory).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/evaluator_arithmetic.h"

namespace tamsel {

struct Runtime;

constexpr uint8_t kVariableUndefined = 0;
constexpr uint8_t kVariableInteger = 1;
constexpr uint8_t kVariableReal = 2;
constexpr uint8_t kVariableString = 3;

constexpr int kMaxDimensionCount = 8;
constexpr int64_t kMaxElementCount = 4000000;
constexpr uint32_t kFirstUserVariable = 1000;
// Variable numbers are 16-bit wherever scripts name them, so the table never needs
// more records than this, whatever the script totals claim.
constexpr uint32_t kMaxVariableRecords = 65536;

struct ScriptVariable {
  uint8_t type = kVariableUndefined;
  uint8_t dimensionCount = 0;               // 0 for a scalar
  int32_t dimensions[kMaxDimensionCount] = {};  // first = slowest varying
  int64_t elementCount = 0;
  // Only the array of the current type holds elements. Texts keep their buffer
  // when they shrink.
  std::vector<int64_t> integers;
  std::vector<double> reals;
  std::vector<std::string> strings;
  // Rounds the record up to 128 bytes, so that finding record n in the table is
  // a shift rather than a multiplication.
  uint64_t unused = 0;
};
static_assert(sizeof(ScriptVariable) == 128, "a variable record is 128 bytes");

struct VariableStore {
  std::vector<ScriptVariable> table;        // indexed by variable number
  // The image of "tmbin\tmv.tbn", kept for the run: the compiled-file loader puts
  // it here; initialiseVariables walks it.
  std::vector<uint8_t> definitions;
  std::vector<uint8_t> localsInitialised;   // per script number: its locals are set
};

// --- the table -----------------------------------------------------------------

// Creates `count` zeroed records (count = V + 1; at most kMaxVariableRecords are
// kept). 0, or -1 after reporting 100010.
int createVariableTable(Runtime& rt, uint64_t count);

// The record of `number`, or null when the table has none.
// Record `number` of a table, or null beyond it, for the hottest paths: the
// record's address is formed as an integer and compared with the table's end,
// which costs no more than a pointer comparison and is well defined for any
// number.
template <typename Record>
inline Record* recordIn(Record* first, Record* end, uint32_t number) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(first) + uintptr_t{number} * sizeof(Record);
  return address < reinterpret_cast<uintptr_t>(end) ? reinterpret_cast<Record*>(address) : nullptr;
}

ScriptVariable* findVariable(Runtime& rt, uint32_t number);
const ScriptVariable* findVariable(const Runtime& rt, uint32_t number);

// The element count of the stored dimensions: 1 for a scalar; -1 after reporting
// 101110 (a dimension below 1) or 101100 (more than 4000000 elements).
int64_t computeElementCount(Runtime& rt, const ScriptVariable& variable);

// --- definition ------------------------------------------------------------------
// The dimension fields are set by the caller first; these set the type, compute
// the element count, drop the old elements and fill every element with the
// initial value. 0, or -1 after a reported failure.

int defineInteger(Runtime& rt, uint32_t number, int64_t initialValue);
int defineReal(Runtime& rt, uint32_t number, double initialValue);
int defineString(Runtime& rt, uint32_t number, std::string_view initialText);

// Initial values from the definitions image: scope 1 defines the global variables
// (start-up), scope 2 the script-locals of `scriptNumber` (first entry into that
// script; later calls for the same script do nothing, so locals keep their values
// for the run). 0, or -1 after a reported failure.
int initialiseVariables(Runtime& rt, int scope, uint32_t scriptNumber);

// Keeps the first min(old, new) elements of a one-dimensional array; new elements
// are 0, 0.0 or empty. 0, or -1 after a reported failure.
int resizeArray(Runtime& rt, uint32_t number, int64_t newCount);

// --- element access --------------------------------------------------------------
// Reads: system variables through their functions, user variables from the
// element. A number read as another number kind is converted (reals truncate);
// texts read as numbers give 0 and numbers read as text give "". Elements outside
// the variable read as 0, 0.0 or "".

int64_t readInteger(Runtime& rt, uint32_t number, int64_t element);
double readReal(Runtime& rt, uint32_t number, int64_t element);
std::string readString(Runtime& rt, uint32_t number, int64_t element);

// Stores: 0 stored; -1 for an element outside the variable (nothing stored, no
// message) or after reporting 101140 (integer or real into a text variable, text
// into a numeric one). Integers into a real variable become doubles; doubles into
// an integer variable are truncated toward zero. A text is stored up to its first
// zero byte.
int storeInteger(Runtime& rt, uint32_t number, int64_t element, int64_t value);
int storeReal(Runtime& rt, uint32_t number, int64_t element, double value);
int storeString(Runtime& rt, uint32_t number, int64_t element, std::string_view text);

// --- assignment operators ----------------------------------------------------------
// Index 0..8 on an integer variable with `integer`, 9..17 on a real variable with
// `real`: set, add, subtract, multiply, divide, remainder, AND, OR, XOR. Integer
// arithmetic wraps; a zero divisor leaves the variable unchanged; the real
// remainder and bitwise operators work on both values truncated to integers. An
// element outside the variable, a variable of the other kind or an index above 17
// changes nothing.
struct AssignmentValue {
  int64_t integer = 0;
  double real = 0.0;
};
constexpr uint8_t kRealAssignmentBase = 9;
constexpr uint8_t kAssignmentOperatorCount = 18;
void applyAssignment(Runtime& rt, uint8_t op, uint32_t number, int64_t element, AssignmentValue value);

// Integer operators 0..8 on one stored value; others change nothing.
inline void applyIntegerOperator(int64_t& target, uint8_t op, int64_t value) {
  switch (op) {
    case 0: target = value; break;
    case 1: target = wrapAdd(target, value); break;
    case 2: target = wrapSubtract(target, value); break;
    case 3: target = wrapMultiply(target, value); break;
    case 4: if (value != 0) target = wrapDivide(target, value); break;
    case 5: if (value != 0) target = wrapRemainder(target, value); break;
    case 6: target &= value; break;
    case 7: target |= value; break;
    case 8: target ^= value; break;
    default: break;
  }
}

}  // namespace tamsel
