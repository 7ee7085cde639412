/*
 * Runs compiled expressions as postfix byte code on a value stack. Callers choose an entry point
 * by the kind of result; it maps the value type to a mode, clears the stack, and run() calls one
 * handler per instruction through a 256-entry table. Handlers work on the one state in
 * rt.script.evaluator and return false to stop the run. Numbers are computed as integers in modes
 * 1 and 3 and inside subscripts, otherwise as reals. The result is stack entry 0, and the last
 * variable named stays in lastReference until the next evaluation overwrites both.
 */
#include "script/evaluator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "script/evaluator_arithmetic.h"
#include "script/evaluator_text.h"
#include "script/expression_operands.h"
#include "script/system_variables.h"
#include "script/variable_store.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {


using OpcodeHandler = bool (*)(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length);

// --- failures ------------------------------------------------------------------

bool fail(Runtime& rt, EvaluatorState& ev, uint32_t code) {
  // The false returned here passes up through the handler to run(), which stops at this
  // instruction, so nothing after a reported failure executes.
  reportAtPlain(rt, code, true);
  ev.failed = true;
  return false;
}

bool malformed(Runtime& rt, EvaluatorState& ev) { return fail(rt, ev, kMalformedCode); }

// Marks the evaluation failed without a report of its own: for a variable met in load mode, a
// buffer that could not be allocated, and a bad hex text.
bool failQuietly(EvaluatorState& ev) {
  ev.failed = true;
  return false;
}

// --- stack ---------------------------------------------------------------------

bool integerArithmetic(const EvaluatorState& ev) { return ev.integerMode || ev.depth > 0; }

// Slot 0 is never handed out (resetEvaluation starts nextSlot at 1), so it can serve as the mark
// of a number.
bool isText(const EvaluatorState& ev, uint16_t entry) { return ev.entrySlot[entry] != 0; }

// Stores the value only in the array of the arithmetic in force; the other array keeps whatever an
// earlier entry left there. An entry must therefore be read under the arithmetic it was pushed
// with.
bool pushInteger(Runtime& rt, EvaluatorState& ev, int64_t value) {
  if (ev.top >= kEvaluatorStackSize) return malformed(rt, ev);
  const uint16_t entry = ev.top++;
  ev.entrySlot[entry] = 0;
  if (integerArithmetic(ev)) {
    ev.integers[entry] = value;
  } else {
    ev.reals[entry] = static_cast<double>(value);
  }
  return true;
}

// Mirror of pushInteger: under integer arithmetic, which includes real variables read inside a
// subscript, the value is cut to an integer at once.
bool pushReal(Runtime& rt, EvaluatorState& ev, double value) {
  if (ev.top >= kEvaluatorStackSize) return malformed(rt, ev);
  const uint16_t entry = ev.top++;
  ev.entrySlot[entry] = 0;
  if (integerArithmetic(ev)) {
    ev.integers[entry] = truncateToInteger(value);
  } else {
    ev.reals[entry] = value;
  }
  return true;
}

// Pushes an entry with a fresh string slot; `buffer` receives the slot's buffer.
// The caller fills it and sets the length with setTextLength.
bool pushTextSlot(Runtime& rt, EvaluatorState& ev, char*& buffer) {
  // Popping does not give a slot back; nextSlot only goes down at the next reset. The slot limit
  // thus bounds all texts pushed during one evaluation, not just those on the stack together.
  if (ev.top >= kEvaluatorStackSize || ev.nextSlot >= kStringSlotCount) return malformed(rt, ev);
  const uint16_t slot = ev.nextSlot;
  // Buffers are allocated on first use and kept for later evaluations, since resetEvaluation
  // leaves them in place.
  if (!ev.slots[slot]) {
    ev.slots[slot].reset(new (std::nothrow) char[kTextBufferSize]);
    if (!ev.slots[slot]) {
      // Running out of memory asks the application to stop instead of reporting a script error.
      rt.app.stop = true;
      return failQuietly(ev);
    }
  }
  ++ev.nextSlot;
  const uint16_t entry = ev.top++;
  ev.entrySlot[entry] = slot;
  // Both numbers are zeroed so that a text used where a number is read counts as 0, for example as
  // an operand of "-" or "<", or as the bottom entry of an integer evaluation.
  ev.integers[entry] = 0;
  ev.reals[entry] = 0.0;
  ev.slotLength[slot] = 0;
  buffer = ev.slots[slot].get();
  buffer[0] = 0;
  return true;
}

// The entry must be a text, and `length` must be below kTextBufferSize because the terminator is
// written at that index.
void setTextLength(EvaluatorState& ev, uint16_t entry, size_t length) {
  const uint16_t slot = ev.entrySlot[entry];
  ev.slotLength[slot] = static_cast<uint16_t>(length);
  ev.slots[slot][length] = 0;
}

// The length is checked before a slot is taken, so the copy and its terminator fit the buffer.
bool pushText(Runtime& rt, EvaluatorState& ev, const char* text, size_t length) {
  if (length > kMaxTextLength) return malformed(rt, ev);
  char* buffer = nullptr;
  if (!pushTextSlot(rt, ev, buffer)) return false;
  std::memcpy(buffer, text, length);
  setTextLength(ev, ev.top - 1, length);
  return true;
}

// Only for text entries: a number has slot 0, which never receives a buffer.
const char* textOf(const EvaluatorState& ev, uint16_t entry) { return ev.slots[ev.entrySlot[entry]].get(); }
size_t textLengthOf(const EvaluatorState& ev, uint16_t entry) { return ev.slotLength[ev.entrySlot[entry]]; }

// Pops the right operand of a binary instruction; `left` is the entry that takes
// the result.
bool popOperands(Runtime& rt, EvaluatorState& ev, uint16_t& left) {
  // The popped entry is not cleared, so callers still read the right operand at left + 1. With top
  // = 3, top becomes 2, left is 1 and the right operand is entry 2.
  if (ev.top < 2) return malformed(rt, ev);
  --ev.top;
  left = ev.top - 1;
  return true;
}

// Turns the entry into the number 1 or 0 in the arithmetic in force, whatever kind it held before.
void setNumber(EvaluatorState& ev, uint16_t entry, bool truth) {
  ev.entrySlot[entry] = 0;
  if (integerArithmetic(ev)) {
    ev.integers[entry] = truth ? 1 : 0;
  } else {
    ev.reals[entry] = truth ? 1.0 : 0.0;
  }
}

// --- numbers ---------------------------------------------------------------------

template <typename IntegerOp, typename RealOp>
bool numericBinary(Runtime& rt, EvaluatorState& ev, IntegerOp integerOp, RealOp realOp) {
  // The result replaces the left operand and is always a number. A text operand takes part as 0;
  // opAdd handles texts before it gets here.
  uint16_t left = 0;
  if (!popOperands(rt, ev, left)) return false;
  const uint16_t right = left + 1;
  if (integerArithmetic(ev)) {
    ev.integers[left] = integerOp(ev.integers[left], ev.integers[right]);
  } else {
    ev.reals[left] = realOp(ev.reals[left], ev.reals[right]);
  }
  ev.entrySlot[left] = 0;
  return true;
}

// Bitwise and real-mode remainder: integer arithmetic only; in real arithmetic the
// left operand stays as it is.
template <typename IntegerOp>
bool integerOnlyBinary(Runtime& rt, EvaluatorState& ev, IntegerOp integerOp) {
  // The right operand is popped in either arithmetic. In mode 1, 7 % 4 leaves 3; in mode 2 the
  // same code leaves 7.0, and a text on the left would stay a text.
  uint16_t left = 0;
  if (!popOperands(rt, ev, left)) return false;
  if (integerArithmetic(ev)) {
    ev.integers[left] = integerOp(ev.integers[left], ev.integers[left + 1]);
    ev.entrySlot[left] = 0;
  }
  return true;
}

// Leaves 1 or 0. The logical "&" and "|" also run through here, with both operands already
// evaluated, so neither of them skips its right side.
template <typename IntegerTest, typename RealTest>
bool comparison(Runtime& rt, EvaluatorState& ev, IntegerTest integerTest, RealTest realTest) {
  uint16_t left = 0;
  if (!popOperands(rt, ev, left)) return false;
  const uint16_t right = left + 1;
  const bool truth = integerArithmetic(ev) ? integerTest(ev.integers[left], ev.integers[right])
                                           : realTest(ev.reals[left], ev.reals[right]);
  setNumber(ev, left, truth);
  return true;
}

// "=" and "!": two texts compare byte for byte, two numbers by value (reals are
// equal also when either is NaN); a text and a number do not mix.
bool equality(Runtime& rt, EvaluatorState& ev, bool wantEqual) {
  uint16_t left = 0;
  if (!popOperands(rt, ev, left)) return false;
  const uint16_t right = left + 1;
  bool equal = false;
  // Must come before the comparisons below: textOf and the number arrays are only meaningful when
  // both entries are of the same kind.
  if (isText(ev, left) != isText(ev, right)) return fail(rt, ev, kMixedKindsCode);
  if (isText(ev, left)) {
    const size_t length = textLengthOf(ev, left);
    equal = length == textLengthOf(ev, right) && std::memcmp(textOf(ev, left), textOf(ev, right), length) == 0;
  } else if (integerArithmetic(ev)) {
    equal = ev.integers[left] == ev.integers[right];
  } else {
    const double a = ev.reals[left];
    const double b = ev.reals[right];
    equal = a == b || std::isnan(a) || std::isnan(b);
  }
  // Since NaN counts as equal to everything here, "!" gives 0 for it, whereas "<" or ">" against
  // NaN is false by the usual rules.
  setNumber(ev, left, equal == wantEqual);
  return true;
}

// --- variables -------------------------------------------------------------------

// Common start of H, V and v: reads the operand (sigil byte, u16 variable number),
// fails in load mode, and records the variable in lastReference.
bool startVariableInstruction(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length,
                              uint32_t& number) {
  if (length < 3) return malformed(rt, ev);
  // loadModeFailed lets a caller tell an expression that needs variables, and so cannot be
  // computed yet, from one that is damaged.
  if (ev.loadMode) {
    ev.loadModeFailed = true;
    return failQuietly(ev);
  }
  // The number is little-endian: bytes 34 12 give 0x1234, that is 4660.
  number = static_cast<uint32_t>(operand[1] | (operand[2] << 8));
  // Each variable instruction overwrites this, including those inside subscripts. `element` is
  // left to the calling instruction.
  ev.lastReference.number = number;
  ev.lastReference.sigil = sigilKind(operand[0]);
  return true;
}

// Numbers below kFirstUserVariable pass unchecked; pushElement gives 0 for one that has no type.
bool checkExists(Runtime& rt, EvaluatorState& ev, uint32_t number) {
  if (number >= kFirstUserVariable && !findVariable(rt, number)) return fail(rt, ev, kNoVariableCode);
  return true;
}

// Pushes the value of an element, converted to the arithmetic in force.
bool pushElement(Runtime& rt, EvaluatorState& ev, uint32_t number, int64_t element) {
  const ScriptVariable* variable = findVariable(rt, number);
  const uint8_t type = variable ? variable->type : kVariableUndefined;
  // System variables are read through functions instead of stored arrays, and the element is
  // handed on without a range check here.
  if (number < kFirstUserVariable) {
    switch (type) {
      case kVariableInteger:
        return pushInteger(rt, ev, readSystemInteger(rt, number, element));
      case kVariableReal:
        return pushReal(rt, ev, readSystemReal(rt, number, element));
      case kVariableString: {
        char* buffer = nullptr;
        if (!pushTextSlot(rt, ev, buffer)) return false;
        // The text is written straight into the slot's buffer, so its length can only be tested
        // afterwards.
        const size_t length = readSystemText(rt, number, element, buffer, kTextBufferSize);
        if (length > kMaxTextLength) return malformed(rt, ev);
        setTextLength(ev, ev.top - 1, length);
        return true;
      }
      default:
        return pushInteger(rt, ev, 0);
    }
  }
  // An element outside the variable reads as 0, 0.0 or an empty text according to its type,
  // without a failure.
  const bool inside = variable && element >= 0 && element < variable->elementCount;
  switch (type) {
    case kVariableInteger:
      return pushInteger(rt, ev, inside ? variable->integers[element] : 0);
    case kVariableReal:
      return pushReal(rt, ev, inside ? variable->reals[element] : 0.0);
    case kVariableString: {
      if (!inside) return pushText(rt, ev, "", 0);
      const std::string& text = variable->strings[element];
      return pushText(rt, ev, text.data(), text.size());
    }
    default:
      return pushInteger(rt, ev, 0);
  }
}

// --- instructions ----------------------------------------------------------------

bool opUnknown(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) { return malformed(rt, ev); }

// Used for ",": the subscripts it separates simply stay as successive stack entries, which
// opArrayEnd counts.
bool opNothing(Runtime&, EvaluatorState&, const uint8_t*, uint32_t) { return true; }

// Surplus operand bytes are ignored, because run() advances by the stored operand length and not
// by `Bytes`.
template <int Bytes>
bool opPushInteger(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  if (length < Bytes) return malformed(rt, ev);
  return pushInteger(rt, ev, readSignedOperand(operand, Bytes));
}

// The eight bytes are the bit pattern of the double, moved with memcpy because reading them
// through a cast pointer would break the aliasing rules.
bool opPushDouble(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  if (length < 8) return malformed(rt, ev);
  const uint64_t bits = static_cast<uint64_t>(readSignedOperand(operand, 8));
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return pushReal(rt, ev, value);
}

// A text literal (decodeTextLiteral).
bool opLiteral(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  if (length < 1) return malformed(rt, ev);
  char* buffer = nullptr;
  if (!pushTextSlot(rt, ev, buffer)) return false;
  const int32_t written = decodeTextLiteral(operand, length, buffer);
  // The entry is already on the stack at this point, but a failure ends the evaluation and the
  // next reset discards it.
  if (written < 0) return malformed(rt, ev);
  setTextLength(ev, ev.top - 1, static_cast<size_t>(written));
  return true;
}

// Pushes the value of a plain variable, or element 0 of an array.
bool opRead(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  uint32_t number = 0;
  if (!startVariableInstruction(rt, ev, operand, length, number)) return false;
  ev.lastReference.element = 0;
  // When only the target is wanted, nothing is pushed and existence is not tested;
  // evaluateTargetReference tests it later. Variables inside the target's subscripts have depth
  // above 0 and are read normally.
  if (ev.referenceOnly && ev.depth == 0) return true;
  if (!checkExists(rt, ev, number)) return false;
  return pushElement(rt, ev, number, 0);
}

// Opens a subscript list. The placeholder entry marks where the list begins, and the element's
// value will later take its place.
bool opArrayStart(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  uint32_t number = 0;
  if (!startVariableInstruction(rt, ev, operand, length, number)) return false;
  if (!(ev.referenceOnly && ev.depth == 0) && !checkExists(rt, ev, number)) return false;
  if (ev.depth >= kMaxSubscriptLevels) return malformed(rt, ev);
  SubscriptLevel& level = ev.levels[ev.depth];
  level.start = ev.top;
  level.number = number;
  level.sigil = ev.lastReference.sigil;
  if (!pushInteger(rt, ev, 0)) return false;
  // From here on arithmetic is integer, even in modes 2 and 4, until the matching opArrayEnd.
  ++ev.depth;
  return true;
}

// The element index of variable `number` that the subscripts on the stack at
// first .. end - 1 name. Subscript j must lie in 0 .. d(j) - 1 (one unsigned
// comparison); the index is sum s(j) * product of the later sizes.
bool elementIndex(Runtime& rt, EvaluatorState& ev, uint32_t number, uint16_t first, uint16_t end, uint64_t& index) {
  const ScriptVariable* variable = findVariable(rt, number);
  index = 0;
  for (uint16_t entry = first, j = 0; entry < end; ++entry, ++j) {
    const int64_t size = (variable && j < kMaxDimensionCount) ? variable->dimensions[j] : 0;
    // As unsigned, a negative subscript becomes huge, so for a size of 4 both -1 and 4 exceed 3
    // and fail.
    const uint64_t subscript = static_cast<uint64_t>(ev.integers[entry]);
    if (subscript > static_cast<uint64_t>(size - 1)) return fail(rt, ev, kSubscriptRangeCode);
    // Sizes 3 and 4 with subscripts 2 and 1: the index is 2 after the first step, then 2 * 4 + 1 =
    // 9.
    index = index * static_cast<uint64_t>(size) + subscript;
  }
  return true;
}

// Closes the innermost subscript list: everything above its placeholder is a subscript, and all of
// it is replaced by the element's value.
bool opArrayEnd(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  if (ev.depth == 0) return malformed(rt, ev);
  const SubscriptLevel level = ev.levels[ev.depth - 1];
  const uint16_t first = level.start + 1;
  if (ev.top < first) return malformed(rt, ev);  // the placeholder was consumed
  for (uint16_t entry = first; entry < ev.top; ++entry) {
    if (isText(ev, entry)) return fail(rt, ev, kMixedKindsCode);
  }
  // Lowered before the element is pushed, so the value is converted to the outer arithmetic: in
  // mode 2 a real element stays real. The subscripts were stored as integers and elementIndex
  // reads them as such.
  --ev.depth;
  // Restores the array's own identity, because variables read in its subscripts have overwritten
  // lastReference.
  ev.lastReference.number = level.number;
  ev.lastReference.sigil = level.sigil;
  // For a wanted target the subscripts stay on the stack, and only their range is noted for
  // evaluateReference and evaluateTargetReference to read after the run.
  if (ev.referenceOnly && ev.depth == 0) {
    ev.subscriptStart = first;
    ev.subscriptCount = ev.top - first;
    return true;
  }
  uint64_t index = 0;
  if (!elementIndex(rt, ev, level.number, first, ev.top, index)) return false;
  ev.lastReference.element = static_cast<int64_t>(index);
  // Drops the placeholder and subscripts together. With the placeholder at 1 and subscripts at 2
  // and 3, top goes from 4 to 1 and the value lands at entry 1.
  ev.top = level.start;
  return pushElement(rt, ev, level.number, static_cast<int64_t>(index));
}

// Names a variable without reading it or testing that it exists. The 0 pushed gives the expression
// a value, and isReference stays set until the next reset.
bool opReference(Runtime& rt, EvaluatorState& ev, const uint8_t* operand, uint32_t length) {
  uint32_t number = 0;
  if (!startVariableInstruction(rt, ev, operand, length, number)) return false;
  ev.lastReference.element = 0;
  ev.lastReference.isReference = 1;
  return pushInteger(rt, ev, 0);
}

bool opNegate(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  if (ev.top < 1) return malformed(rt, ev);
  const uint16_t entry = ev.top - 1;
  ev.entrySlot[entry] = 0;
  if (integerArithmetic(ev)) {
    // Goes through wrapSubtract because plain negation of the smallest int64 overflows, which is
    // undefined in C++.
    ev.integers[entry] = wrapSubtract(0, ev.integers[entry]);
  } else {
    ev.reals[entry] = -ev.reals[entry];
  }
  return true;
}

// Two texts are joined, two numbers added; a text with a number fails. The result of popOperands
// can be ignored below because the condition has already checked for two entries.
bool opAdd(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  if (ev.top >= 2 && (isText(ev, ev.top - 2) || isText(ev, ev.top - 1))) {
    uint16_t left = 0;
    popOperands(rt, ev, left);
    const uint16_t right = left + 1;
    if (isText(ev, left) != isText(ev, right)) return fail(rt, ev, kMixedKindsCode);
    const size_t leftLength = textLengthOf(ev, left);
    const size_t rightLength = textLengthOf(ev, right);
    if (leftLength + rightLength > kMaxTextLength) return malformed(rt, ev);
    // Appends in place in the left operand's slot, so joining takes no new slot. The two slots
    // always differ, so the ranges cannot overlap, and the length test above keeps the result
    // within the buffer.
    std::memcpy(ev.slots[ev.entrySlot[left]].get() + leftLength, textOf(ev, right), rightLength);
    setTextLength(ev, left, leftLength + rightLength);
    return true;
  }
  return numericBinary(rt, ev, wrapAdd, [](double a, double b) { return a + b; });
}

bool opSubtract(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return numericBinary(rt, ev, wrapSubtract, [](double a, double b) { return a - b; });
}

bool opMultiply(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return numericBinary(rt, ev, wrapMultiply, [](double a, double b) { return a * b; });
}

// In real arithmetic too, a divisor of 0 gives 0.0 instead of an infinity or NaN.
bool opDivide(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return numericBinary(rt, ev, divideOrZero, [](double a, double b) { return b == 0.0 ? 0.0 : a / b; });
}

bool opRemainder(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return integerOnlyBinary(rt, ev, remainderOrZero);
}

bool opEqual(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) { return equality(rt, ev, true); }
bool opNotEqual(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) { return equality(rt, ev, false); }

bool opLess(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a < b; }, [](double a, double b) { return a < b; });
}
bool opGreater(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a > b; }, [](double a, double b) { return a > b; });
}
bool opLessEqual(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a <= b; }, [](double a, double b) { return a <= b; });
}
bool opGreaterEqual(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a >= b; }, [](double a, double b) { return a >= b; });
}
// Any nonzero number counts as true and the result is 1 or 0: -5 and 2 give 1, unlike the bitwise
// "A".
bool opLogicalAnd(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a != 0 && b != 0; },
                    [](double a, double b) { return a != 0.0 && b != 0.0; });
}
bool opLogicalOr(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return comparison(rt, ev, [](int64_t a, int64_t b) { return a != 0 || b != 0; },
                    [](double a, double b) { return a != 0.0 || b != 0.0; });
}

bool opBitAnd(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return integerOnlyBinary(rt, ev, [](int64_t a, int64_t b) { return a & b; });
}
bool opBitOr(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return integerOnlyBinary(rt, ev, [](int64_t a, int64_t b) { return a | b; });
}
bool opBitXor(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  return integerOnlyBinary(rt, ev, [](int64_t a, int64_t b) { return a ^ b; });
}

// "s": the top number becomes its decimal text (integer arithmetic) or its "%f"
// text; a text stays as it is.
bool opToText(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  if (ev.top < 1) return malformed(rt, ev);
  const uint16_t entry = ev.top - 1;
  if (isText(ev, entry)) return true;
  const bool integer = integerArithmetic(ev);
  // Both values are saved first because pushTextSlot reuses this entry and zeroes its numbers.
  // Only the one matching the arithmetic in force is used.
  const int64_t integerValue = ev.integers[entry];
  const double realValue = ev.reals[entry];
  --ev.top;
  char* buffer = nullptr;
  if (!pushTextSlot(rt, ev, buffer)) return false;
  const size_t length =
      integer ? formatInteger(integerValue, buffer) : formatReal(realValue, buffer, kTextBufferSize);
  if (length > kMaxTextLength) return malformed(rt, ev);
  setTextLength(ev, entry, length);
  return true;
}

// "i": the top text becomes a number; a number stays as it is.
bool opToNumber(Runtime& rt, EvaluatorState& ev, const uint8_t*, uint32_t) {
  if (ev.top < 1) return malformed(rt, ev);
  const uint16_t entry = ev.top - 1;
  if (!isText(ev, entry)) return true;
  int64_t integer = 0;
  double real = 0.0;
  const NumberText kind = parseNumberText(textOf(ev, entry), textLengthOf(ev, entry), integer, real);
  // A text that is no number is reported here, while a bad hex text only fails the evaluation.
  if (kind == NumberText::NotANumber) return fail(rt, ev, kNotANumberCode);
  if (kind == NumberText::BadHex) return failQuietly(ev);
  ev.entrySlot[entry] = 0;
  if (integerArithmetic(ev)) {
    ev.integers[entry] = kind == NumberText::Real ? truncateToInteger(real) : integer;
  } else {
    // Relies on parseNumberText having set `real` for integer texts as well.
    ev.reals[entry] = real;
  }
  return true;
}

constexpr std::array<OpcodeHandler, 256> buildOpcodeTable() {
  std::array<OpcodeHandler, 256> table{};
  // Filling the table first means that an unlisted byte ends in a malformed report and not in a
  // call through a null pointer.
  for (auto& entry : table) entry = opUnknown;
  table['B'] = opPushInteger<1>;
  table['W'] = opPushInteger<2>;
  table['I'] = opPushInteger<4>;
  table['L'] = opPushInteger<8>;
  table['F'] = opPushDouble;
  table['M'] = opLiteral;
  table['H'] = opRead;
  table['V'] = opArrayStart;
  table[')'] = opArrayEnd;
  table['v'] = opReference;
  table[','] = opNothing;
  table['R'] = opNegate;
  table['+'] = opAdd;
  table['-'] = opSubtract;
  table['*'] = opMultiply;
  table['/'] = opDivide;
  table['%'] = opRemainder;
  table['='] = opEqual;
  table['!'] = opNotEqual;
  table['<'] = opLess;
  table['>'] = opGreater;
  // Case matters in these codes: "S" compares while "s" converts to text, "I" pushes a number
  // while "i" converts to one, and "V" opens subscripts while "v" takes a reference.
  table['S'] = opLessEqual;
  table['Z'] = opGreaterEqual;
  table['&'] = opLogicalAnd;
  table['|'] = opLogicalOr;
  table['A'] = opBitAnd;
  table['O'] = opBitOr;
  table['^'] = opBitXor;
  table['s'] = opToText;
  table['i'] = opToNumber;
  return table;
}

constexpr std::array<OpcodeHandler, 256> kOpcodes = buildOpcodeTable();

// --- running -----------------------------------------------------------------------

void resetEvaluation(EvaluatorState& ev, uint8_t mode) {
  // Old entries and buffers stay in memory but are out of reach once top is 0. loadMode and
  // referenceOnly are deliberately not touched: they are set before the evaluation and must hold
  // during it.
  ev.top = 0;
  ev.nextSlot = 1;
  ev.depth = 0;
  ev.mode = mode;
  ev.integerMode = mode == 1 || mode == 3;
  ev.lastReference = VariableRef{};
  ev.loadModeFailed = false;
  ev.failed = false;
  ev.subscriptStart = 0;
  ev.subscriptCount = 0;
}

// Each instruction is an opcode byte, a little-endian u16 operand length and the operand. B 01 00
// 05, B 01 00 02, + 00 00 moves pc through 4, 8 and 11 and leaves 7. Empty code succeeds with an
// empty stack.
bool run(Runtime& rt, EvaluatorState& ev, const uint8_t* code, uint32_t length) {
  uint32_t pc = 0;
  while (pc < length) {
    // Comparing the bytes left, instead of pc + 3 with length, cannot wrap around, since pc is
    // below length here.
    if (length - pc < 3) return malformed(rt, ev);
    const uint8_t opcode = code[pc];
    const uint32_t operandLength = static_cast<uint32_t>(code[pc + 1] | (code[pc + 2] << 8));
    if (length - pc - 3 < operandLength) return malformed(rt, ev);
    if (!kOpcodes[opcode](rt, ev, code + pc + 3, operandLength)) return false;
    pc += 3 + operandLength;
  }
  // A subscript list that was opened but never closed.
  if (ev.depth != 0) return malformed(rt, ev);
  return true;
}

// The result is the bottom entry, not the top, and further entries are ignored. An empty stack
// gives 0.
int64_t bottomInteger(const EvaluatorState& ev) { return ev.top > 0 ? ev.integers[0] : 0; }
double bottomReal(const EvaluatorState& ev) { return ev.top > 0 ? ev.reals[0] : 0.0; }

// A number is not converted: it gives an empty text, so the code itself must contain "s". The
// buffer's size is not passed, so it must have room for the text and its terminator.
int32_t copyBottomText(const EvaluatorState& ev, char* buffer) {
  if (ev.top == 0 || !isText(ev, 0)) {
    buffer[0] = 0;
    return 0;
  }
  const size_t length = textLengthOf(ev, 0);
  std::memcpy(buffer, textOf(ev, 0), length + 1);
  return static_cast<int32_t>(length);
}

// Entries by value type.
using IntegerEntry = int64_t (*)(Runtime&, const uint8_t*, uint32_t);
using RealEntry = double (*)(Runtime&, const uint8_t*, uint32_t);
using StringEntry = int32_t (*)(Runtime&, char*, const uint8_t*, uint32_t);

// Fits modes 1 and 2 only: in mode 3 the value would lie in the integer array while this reads the
// real one. After a failure the return value is not a reliable result; the evaluator's `failed`
// tells.
template <uint8_t Mode>
int64_t integerEntry(Runtime& rt, const uint8_t* code, uint32_t length) {
  EvaluatorState& ev = rt.script.evaluator;
  evaluateInMode(rt, code, length, Mode);
  return Mode == 1 ? bottomInteger(ev) : truncateToInteger(bottomReal(ev));
}

template <uint8_t Mode>
double realEntry(Runtime& rt, const uint8_t* code, uint32_t length) {
  EvaluatorState& ev = rt.script.evaluator;
  evaluateInMode(rt, code, length, Mode);
  return Mode == 1 ? static_cast<double>(bottomInteger(ev)) : bottomReal(ev);
}

// Unlike the number entries, a failed evaluation always gives an empty text, whatever is on the
// stack.
template <uint8_t Mode>
int32_t stringEntry(Runtime& rt, char* buffer, const uint8_t* code, uint32_t length) {
  EvaluatorState& ev = rt.script.evaluator;
  if (!evaluateInMode(rt, code, length, Mode)) {
    buffer[0] = 0;
    return 0;
  }
  return copyBottomText(ev, buffer);
}

// Resets first, so that nothing of the previous evaluation remains visible, then reports the value
// type as malformed.
int64_t missingIntegerEntry(Runtime& rt, const uint8_t*, uint32_t) {
  resetEvaluation(rt.script.evaluator, 1);
  malformed(rt, rt.script.evaluator);
  return 0;
}
double missingRealEntry(Runtime& rt, const uint8_t* code, uint32_t length) {
  return static_cast<double>(missingIntegerEntry(rt, code, length));
}
int32_t missingStringEntry(Runtime& rt, char* buffer, const uint8_t* code, uint32_t length) {
  buffer[0] = 0;
  return static_cast<int32_t>(missingIntegerEntry(rt, code, length));
}

constexpr int kValueTypeCount = 10;

// Indexed by value type: 1 and 3 compute in integers, 2 and 4 in reals, and the others are
// refused.
constexpr std::array<IntegerEntry, kValueTypeCount> kIntegerEntries = {
    missingIntegerEntry, integerEntry<1>, integerEntry<2>, integerEntry<1>, integerEntry<2>,
    missingIntegerEntry, missingIntegerEntry, missingIntegerEntry, missingIntegerEntry, missingIntegerEntry};

// Accepts types 6 to 9 as well, in real arithmetic; 0 and 5 are refused in all three tables.
constexpr std::array<RealEntry, kValueTypeCount> kRealEntries = {
    missingRealEntry, realEntry<1>, realEntry<2>, realEntry<1>, realEntry<2>,
    missingRealEntry, realEntry<2>, realEntry<2>, realEntry<2>, realEntry<2>};

// For texts only type 4 computes in reals. Converting 7 / 2 with "s" gives "3" for types 1 to 3
// and "3.500000" for type 4.
constexpr std::array<StringEntry, kValueTypeCount> kStringEntries = {
    missingStringEntry, stringEntry<3>, stringEntry<3>, stringEntry<3>, stringEntry<4>,
    missingStringEntry, missingStringEntry, missingStringEntry, missingStringEntry, missingStringEntry};

}  // namespace

// There is one evaluator state per runtime, so starting an evaluation discards the stack and
// lastReference of the one before; a caller must take what it needs first.
bool evaluateInMode(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t mode) {
  EvaluatorState& ev = rt.script.evaluator;
  resetEvaluation(ev, mode);
  if (mode < 1 || mode > 4) return malformed(rt, ev);
  return run(rt, ev, code, length);
}

// A type outside the table is treated as type 0, which reports it as malformed instead of indexing
// past the end.
int64_t evaluateInteger(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t valueType) {
  return kIntegerEntries[valueType < kValueTypeCount ? valueType : 0](rt, code, length);
}

double evaluateReal(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t valueType) {
  return kRealEntries[valueType < kValueTypeCount ? valueType : 0](rt, code, length);
}

int32_t evaluateString(Runtime& rt, char* buffer, const uint8_t* code, uint32_t length, uint8_t valueType) {
  return kStringEntries[valueType < kValueTypeCount ? valueType : 0](rt, buffer, code, length);
}

// Stays in force across evaluations until the next call.
void setEvaluatorMode(Runtime& rt, bool run) { rt.script.evaluator.loadMode = !run; }

// Returns the number of subscripts, 0 for a plain variable, or -1 on failure. The count may exceed
// `capacity`: three subscripts with room for two store two and return 3. With a capacity of 0 the
// pointer may be null.
int evaluateReference(Runtime& rt, const uint8_t* code, uint32_t length, int64_t* subscripts, int capacity) {
  EvaluatorState& ev = rt.script.evaluator;
  ev.referenceOnly = true;
  const bool ok = evaluateInMode(rt, code, length, 1);
  // Cleared before the result is tested, so a failed evaluation does not leave later ones in
  // reference mode.
  ev.referenceOnly = false;
  if (!ok) return -1;
  for (int i = 0; i < ev.subscriptCount && i < capacity; ++i) subscripts[i] = ev.integers[ev.subscriptStart + i];
  return ev.subscriptCount;
}

// Resolves an assignment target to a variable and element without reading its value; the result is
// left in lastReference.
int evaluateTargetReference(Runtime& rt, const uint8_t* code, uint32_t length) {
  if (evaluateReference(rt, code, length, nullptr, 0) < 0) return -1;
  EvaluatorState& ev = rt.script.evaluator;
  VariableRef& target = ev.lastReference;
  // The run skipped this test for the target itself, so it has to be made here, before the
  // dimensions are used.
  if (!checkExists(rt, ev, target.number)) return -1;
  if (ev.subscriptCount == 0) return 0;
  uint64_t index = 0;
  const uint16_t first = ev.subscriptStart;
  // The subscripts are still on the stack, since nothing has been evaluated in between.
  if (!elementIndex(rt, ev, target.number, first, static_cast<uint16_t>(first + ev.subscriptCount), index)) return -1;
  target.element = static_cast<int64_t>(index);
  return 0;
}

// Refers to the shared state, so the contents change with the next evaluation; copy them to keep
// them.
const VariableRef& lastReference(const Runtime& rt) { return rt.script.evaluator.lastReference; }

}  // namespace tamsel
