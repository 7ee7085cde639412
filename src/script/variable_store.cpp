/*
 * Keeps the script variables in one table indexed by number, and creates, defines, resizes, reads,
 * stores and assigns them. createVariableTable has to run first; a definition then sets type and
 * shape, counts the elements and fills the one array that belongs to the type. Access functions
 * find the record, check the linear element index and convert between the number kinds. System
 * variables share the table but hold no elements, so element access looks at the number before it
 * touches an array.
 */
#include "script/variable_store.h"

#include <array>
#include <cstring>
#include <new>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "script/evaluator.h"
#include "script/system_variables.h"
#include "shared/byte_reader.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {


// A 32-bit process could never hold more; a text array beyond it is a damaged file.
constexpr uint64_t kMaxArrayBytes = uint64_t{1} << 30;

template <typename T>
void release(std::vector<T>& values) {
  // Swapping with an empty temporary gives the buffer back at once. clear() would keep the
  // capacity, and a large array redefined as another type would go on holding its memory.
  std::vector<T>().swap(values);
}

void releaseElements(ScriptVariable& variable) {
  release(variable.integers);
  release(variable.reals);
  release(variable.strings);
  variable.elementCount = 0;
}

// Text stored in a variable ends at its first zero byte.
std::string_view untilZero(std::string_view text) {
  const void* zero = std::memchr(text.data(), 0, text.size());
  return zero ? text.substr(0, static_cast<const char*>(zero) - text.data()) : text;
}

// The bound is the record's count, so a 3 x 4 variable accepts 0..11. For a system variable the
// array behind that count is empty: test the number too before indexing.
bool inside(const ScriptVariable& variable, int64_t element) {
  return element >= 0 && element < variable.elementCount;
}

ScriptVariable* recordOrReport(Runtime& rt, uint32_t number) {
  ScriptVariable* variable = findVariable(rt, number);
  if (!variable) reportAtPlain(rt, kNoVariableCode, true);
  return variable;
}

// A store into a system variable changes nothing (its record holds no elements);
// a text for a number is still the script's mistake. False after reporting 101140.
bool acceptsNumber(Runtime& rt, const ScriptVariable& variable) {
  if (variable.type == kVariableInteger || variable.type == kVariableReal) return true;
  reportAtPlain(rt, kWrongKindCode, true);
  return false;
}

// Sets the type and element count and drops the old elements; the caller fills
// the array of the type. The count, or -1 after a report.
int64_t prepareDefinition(Runtime& rt, ScriptVariable& variable, uint8_t type) {
  // The old elements go before the new count is known, so a bad shape leaves the variable with its
  // new type and no elements.
  releaseElements(variable);
  variable.type = type;
  return computeElementCount(rt, variable);
}

// Defines `number` as `type` and fills its elements with T(value); `elementBytes`
// is what one element will take.
template <typename T, typename Fill>
int defineElements(Runtime& rt, uint32_t number, uint8_t type, std::vector<T> ScriptVariable::*array,
                   const Fill& value, uint64_t elementBytes) {
  ScriptVariable* variable = recordOrReport(rt, number);
  if (!variable) return -1;
  const int64_t count = prepareDefinition(rt, *variable, type);
  if (count < 0) return -1;
  // Numbers never reach this limit, since 4000000 elements of 8 bytes are 32000000. Texts can: 300
  // bytes plus one, times 4000000, is 1204000000, above 1073741824.
  if (static_cast<uint64_t>(count) * elementBytes > kMaxArrayBytes) {
    reportOutOfMemory(rt);
    return -1;
  }
  // A system variable is answered by the runtime when read: its record keeps the
  // type and the shape, and holding its elements (65536 texts for the dropped
  // files) would only cost every start.
  if (number < kFirstUserVariable) {
    variable->elementCount = count;
    return 0;
  }
  // The count is still zero here from prepareDefinition and is set only after the fill has
  // succeeded, so a user variable never claims elements that it does not hold.
  try {
    (variable->*array).assign(static_cast<size_t>(count), T(value));
  } catch (const std::bad_alloc&) {
    releaseElements(*variable);
    reportOutOfMemory(rt);
    return -1;
  }
  variable->elementCount = count;
  return 0;
}

// --- assignment operators ----------------------------------------------------------

using AssignmentEntry = void (*)(ScriptVariable& variable, int64_t element, AssignmentValue value);

// One instance for each of the table slots 0..8. Like the real handlers below, it indexes without
// a check; applyAssignment has tested type and element before.
template <uint8_t Op>
void assignInteger(ScriptVariable& v, int64_t e, AssignmentValue x) {
  applyIntegerOperator(v.integers[e], Op, x.integer);
}

void setReal(ScriptVariable& v, int64_t e, AssignmentValue x) { v.reals[e] = x.real; }
void addReal(ScriptVariable& v, int64_t e, AssignmentValue x) { v.reals[e] += x.real; }
void subtractReal(ScriptVariable& v, int64_t e, AssignmentValue x) { v.reals[e] -= x.real; }
void multiplyReal(ScriptVariable& v, int64_t e, AssignmentValue x) { v.reals[e] *= x.real; }
void divideReal(ScriptVariable& v, int64_t e, AssignmentValue x) {
  if (x.real != 0.0) v.reals[e] /= x.real;
}
// The remaining real operators work on both values truncated to integers.
void remainderReal(ScriptVariable& v, int64_t e, AssignmentValue x) {
  // The test for zero comes after truncation, so a divisor of 0.5 counts as zero and changes
  // nothing; 7.9 by 3.2 becomes 7 by 3 and stores 1.0.
  const int64_t divisor = truncateToInteger(x.real);
  if (divisor == 0) return;
  const int64_t value = truncateToInteger(v.reals[e]);
  v.reals[e] = static_cast<double>(wrapRemainder(value, divisor));
}
// 6.7 and 3.2 become 6 and 3, which gives 2.0 here, 7.0 for OR and 5.0 for XOR. A result beyond
// 2^53 may be rounded on its way back to double.
void andReal(ScriptVariable& v, int64_t e, AssignmentValue x) {
  v.reals[e] = static_cast<double>(truncateToInteger(v.reals[e]) & truncateToInteger(x.real));
}
void orReal(ScriptVariable& v, int64_t e, AssignmentValue x) {
  v.reals[e] = static_cast<double>(truncateToInteger(v.reals[e]) | truncateToInteger(x.real));
}
void xorReal(ScriptVariable& v, int64_t e, AssignmentValue x) {
  v.reals[e] = static_cast<double>(truncateToInteger(v.reals[e]) ^ truncateToInteger(x.real));
}

// The position is the operator number, and the first nine entries must stay the integer ones:
// applyAssignment derives the required type from the position, and an entry in the wrong half
// would index the array of the other type, which is empty.
constexpr std::array<AssignmentEntry, kAssignmentOperatorCount> kAssignments = {
    assignInteger<0>, assignInteger<1>, assignInteger<2>, assignInteger<3>, assignInteger<4>, assignInteger<5>,
    assignInteger<6>, assignInteger<7>, assignInteger<8>, setReal,          addReal,          subtractReal,
    multiplyReal,     divideReal,       remainderReal,    andReal,          orReal,           xorReal};

// --- definitions image -----------------------------------------------------------

struct Definition {
  uint8_t scope = 0;
  uint16_t scriptNumber = 0;
  uint16_t number = 0;
  uint8_t type = 0;
  uint8_t dimensionCount = 0;
  int32_t dimensions[kMaxDimensionCount] = {};
  int64_t integer = 0;
  double real = 0.0;
  // Points into the definitions image and owns nothing, so it is valid only while that vector
  // stays unchanged. It stays null for a number.
  const uint8_t* expression = nullptr;
  uint16_t expressionLength = 0;
};

// One definition at the reader's position; false when it is cut short or has more
// than eight dimensions.
bool readDefinition(ByteReader& in, Definition& d) {
  // The order of the reads is the record's layout: seven fixed bytes, four for each dimension,
  // then a value that depends on the type. A real with two dimensions takes 7 + 8 + 8 = 23 bytes.
  d.scope = in.u8();
  d.scriptNumber = in.u16();
  d.number = in.u16();
  d.type = in.u8();
  d.dimensionCount = in.u8();
  if (in.failed || d.dimensionCount > kMaxDimensionCount) return false;
  for (int i = 0; i < kMaxDimensionCount; ++i) d.dimensions[i] = i < d.dimensionCount ? in.i32() : 0;
  if (d.type == kVariableInteger) {
    d.integer = in.i64();
  } else if (d.type == kVariableReal) {
    d.real = in.f64();
  } else if (d.type == kVariableString) {
    d.expressionLength = in.u16();
    d.expression = in.take(d.expressionLength);
  }
  return !in.failed;
}

int applyDefinition(Runtime& rt, const Definition& d) {
  ScriptVariable* variable = findVariable(rt, d.number);
  if (!variable) {
    reportAtPlain(rt, kBadDefinitionCode, true);
    return -1;
  }
  // The shape must be in the record before defineInteger, defineReal or defineString runs, because
  // they count the elements from it. All eight sizes are copied, the unused ones as zero.
  variable->type = d.type;
  variable->dimensionCount = d.dimensionCount;
  std::memcpy(variable->dimensions, d.dimensions, sizeof variable->dimensions);
  switch (d.type) {
    case kVariableInteger:
      return defineInteger(rt, d.number, d.integer);
    case kVariableReal:
      return defineReal(rt, d.number, d.real);
    case kVariableString: {
      char text[kTextBufferSize];
      const int32_t length = evaluateString(rt, text, d.expression, d.expressionLength, 3);
      // A failed evaluation ends the definition only when rt.app.stop is set as well; otherwise
      // the variable is defined with the text and length that came back.
      if (rt.script.evaluator.failed && rt.app.stop) return -1;
      return defineString(rt, d.number, std::string_view(text, static_cast<size_t>(length)));
    }
    default:
      return 0;
  }
}

}  // namespace

int createVariableTable(Runtime& rt, uint64_t count) {
  VariableStore& store = rt.script.variables;
  try {
    // Emptying the table first makes resize build every record anew; otherwise records of an
    // earlier table would keep their values.
    store.table.clear();
    store.table.resize(count < kMaxVariableRecords ? static_cast<size_t>(count) : kMaxVariableRecords);
  } catch (const std::bad_alloc&) {
    reportOutOfMemory(rt);
    return -1;
  }
  // The new records hold no values, so the locals of each script are due to be set again.
  store.localsInitialised.clear();
  return 0;
}

ScriptVariable* findVariable(Runtime& rt, uint32_t number) {
  auto& table = rt.script.variables.table;
  return number < table.size() ? &table[number] : nullptr;
}

const ScriptVariable* findVariable(const Runtime& rt, uint32_t number) {
  const auto& table = rt.script.variables.table;
  return number < table.size() ? &table[number] : nullptr;
}

int64_t computeElementCount(Runtime& rt, const ScriptVariable& variable) {
  const int count = variable.dimensionCount < kMaxDimensionCount ? variable.dimensionCount : kMaxDimensionCount;
  // Every size must be positive: a product of two negative sizes would look valid.
  for (int i = 0; i < count; ++i) {
    if (variable.dimensions[i] <= 0) {
      reportAtPlain(rt, kBadDimensionCode, true);
      return -1;
    }
  }
  // A scalar has no factors and stays at 1. Testing after each factor prevents overflow: at most
  // 4000000 times a 31-bit size fits in 64 bits. 100 x 200 x 300 passes at 20000 and is refused at
  // 6000000.
  int64_t product = 1;
  for (int i = 0; i < count; ++i) {
    product *= variable.dimensions[i];
    if (product > kMaxElementCount) {
      reportAt(rt, kTooManyElementsCode, true, kMaxElementCount);
      return -1;
    }
  }
  return product;
}

int defineInteger(Runtime& rt, uint32_t number, int64_t initialValue) {
  return defineElements(rt, number, kVariableInteger, &ScriptVariable::integers, initialValue, sizeof(int64_t));
}

int defineReal(Runtime& rt, uint32_t number, double initialValue) {
  return defineElements(rt, number, kVariableReal, &ScriptVariable::reals, initialValue, sizeof(double));
}

int defineString(Runtime& rt, uint32_t number, std::string_view initialText) {
  const std::string_view text = untilZero(initialText);
  return defineElements(rt, number, kVariableString, &ScriptVariable::strings, text, text.size() + 1);
}

int initialiseVariables(Runtime& rt, int scope, uint32_t scriptNumber) {
  VariableStore& store = rt.script.variables;
  if (scope == 2) {
    try {
      if (store.localsInitialised.size() <= scriptNumber) store.localsInitialised.resize(scriptNumber + 1, 0);
    } catch (const std::bad_alloc&) {
      reportOutOfMemory(rt);
      return -1;
    }
    if (store.localsInitialised[scriptNumber]) return 0;
    // Marked before the walk, so the definitions of a script are walked at most once per table,
    // even when one of them fails.
    store.localsInitialised[scriptNumber] = 1;
  }
  if (store.definitions.empty()) return 0;
  ByteReader in(store.definitions.data(), store.definitions.size());
  // The record count sits at offset 8 and the records start at 10. In an image too short for it
  // the count reads as zero, the loop is skipped and the last line reports the damage.
  in.seek(8);
  const uint16_t count = in.u16();
  for (uint32_t i = 0; i < count; ++i) {
    Definition d;
    // Records differ in length, so one that does not apply must still be read in full to reach the
    // next.
    if (!readDefinition(in, d)) {
      reportAtPlain(rt, kBadDefinitionCode, true);
      return -1;
    }
    const bool applies = (scope == 1 && d.scope == 1) || (scope == 2 && d.scope == 2 && d.scriptNumber == scriptNumber);
    if (applies && applyDefinition(rt, d) != 0) return -1;
  }
  return in.failed ? (reportAtPlain(rt, kBadDefinitionCode, true), -1) : 0;
}

int resizeArray(Runtime& rt, uint32_t number, int64_t newCount) {
  ScriptVariable* variable = recordOrReport(rt, number);
  if (!variable) return -1;
  if (newCount < 1) {
    reportAtPlain(rt, kBadDimensionCode, true);
    return -1;
  }
  if (newCount > kMaxElementCount) {
    reportAt(rt, kTooManyElementsCode, true, kMaxElementCount);
    return -1;
  }
  const size_t size = static_cast<size_t>(newCount);
  if (variable->type < kVariableInteger || variable->type > kVariableString) return -1;
  // A system variable holds no elements (the runtime answers its reads): only its
  // shape changes.
  try {
    switch (number < kFirstUserVariable ? kVariableUndefined : variable->type) {
      case kVariableInteger:
        // If growing runs out of memory, vector::resize leaves the elements as they were. Shape
        // and count are written only after the switch, so the record still agrees with its array.
        variable->integers.resize(size, 0);
        break;
      case kVariableReal:
        variable->reals.resize(size, 0.0);
        break;
      case kVariableString:
        variable->strings.resize(size);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    reportOutOfMemory(rt);
    return -1;
  }
  // The cast fits because newCount is at most 4000000. The variable must have one dimension: a 3 x
  // 4 array resized to 20 would end up as 20 x 4 beside a count of 20.
  variable->dimensions[0] = static_cast<int32_t>(newCount);
  variable->elementCount = newCount;
  return 0;
}

int64_t readInteger(Runtime& rt, uint32_t number, int64_t element) {
  const ScriptVariable* variable = findVariable(rt, number);
  if (!variable) return 0;
  // This branch comes before the index check: the element goes to the system reader as given,
  // because the record has no array to index.
  if (number < kFirstUserVariable) {
    if (variable->type == kVariableInteger) return readSystemInteger(rt, number, element);
    if (variable->type == kVariableReal) return truncateToInteger(readSystemReal(rt, number, element));
    return 0;
  }
  if (!inside(*variable, element)) return 0;
  if (variable->type == kVariableInteger) return variable->integers[element];
  if (variable->type == kVariableReal) return truncateToInteger(variable->reals[element]);
  return 0;
}

double readReal(Runtime& rt, uint32_t number, int64_t element) {
  const ScriptVariable* variable = findVariable(rt, number);
  if (!variable) return 0.0;
  if (number < kFirstUserVariable) {
    if (variable->type == kVariableInteger) return static_cast<double>(readSystemInteger(rt, number, element));
    if (variable->type == kVariableReal) return readSystemReal(rt, number, element);
    return 0.0;
  }
  if (!inside(*variable, element)) return 0.0;
  if (variable->type == kVariableInteger) return static_cast<double>(variable->integers[element]);
  if (variable->type == kVariableReal) return variable->reals[element];
  return 0.0;
}

std::string readString(Runtime& rt, uint32_t number, int64_t element) {
  const ScriptVariable* variable = findVariable(rt, number);
  if (!variable || variable->type != kVariableString) return {};
  if (number < kFirstUserVariable) {
    char text[kTextBufferSize];
    const size_t length = readSystemText(rt, number, element, text, sizeof text);
    return std::string(text, length < sizeof text ? length : sizeof text - 1);
  }
  return inside(*variable, element) ? variable->strings[element] : std::string();
}

int storeInteger(Runtime& rt, uint32_t number, int64_t element, int64_t value) {
  ScriptVariable* variable = findVariable(rt, number);
  if (!variable || !inside(*variable, element)) return -1;
  if (number < kFirstUserVariable) return acceptsNumber(rt, *variable) ? 0 : -1;
  if (variable->type == kVariableInteger) {
    variable->integers[element] = value;
  } else if (variable->type == kVariableReal) {
    variable->reals[element] = static_cast<double>(value);
  } else {
    reportAtPlain(rt, kWrongKindCode, true);
    return -1;
  }
  return 0;
}

int storeReal(Runtime& rt, uint32_t number, int64_t element, double value) {
  ScriptVariable* variable = findVariable(rt, number);
  if (!variable || !inside(*variable, element)) return -1;
  if (number < kFirstUserVariable) return acceptsNumber(rt, *variable) ? 0 : -1;
  if (variable->type == kVariableReal) {
    variable->reals[element] = value;
  } else if (variable->type == kVariableInteger) {
    variable->integers[element] = truncateToInteger(value);
  } else {
    reportAtPlain(rt, kWrongKindCode, true);
    return -1;
  }
  return 0;
}

int storeString(Runtime& rt, uint32_t number, int64_t element, std::string_view text) {
  ScriptVariable* variable = findVariable(rt, number);
  if (!variable || !inside(*variable, element)) return -1;
  if (variable->type != kVariableString) {
    reportAtPlain(rt, kWrongKindCode, true);
    return -1;
  }
  if (number < kFirstUserVariable) return 0;
  try {
    variable->strings[element].assign(untilZero(text));
  } catch (const std::bad_alloc&) {
    reportOutOfMemory(rt);
    return -1;
  }
  return 0;
}

void applyAssignment(Runtime& rt, uint8_t op, uint32_t number, int64_t element, AssignmentValue value) {
  ScriptVariable* variable = findVariable(rt, number);
  // System variables must be turned away by number, as their count can satisfy inside() while the
  // array is empty. The operator bound protects the table lookup below.
  if (!variable || number < kFirstUserVariable || op >= kAssignmentOperatorCount || !inside(*variable, element)) return;
  // Operators 0..8 need an integer variable and 9..17 a real one; operator 10 on an integer
  // variable does nothing, without a conversion.
  const uint8_t type = op < kRealAssignmentBase ? kVariableInteger : kVariableReal;
  if (variable->type != type) return;
  kAssignments[op](*variable, element, value);
}

}  // namespace tamsel
