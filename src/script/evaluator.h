#pragma once
// The expression evaluator. Every command argument is a postfix program: a run of
// instructions, each one opcode byte, a little-endian u16 operand length n and n
// operand bytes. The evaluator runs it on a value stack and yields a signed 64-bit
// integer, a double or a Shift-JIS text; as a side result it leaves the variable
// element referred to last (lastReference).
//
// Opcodes (ASCII): B W I L F push an i8/i16/i32/i64/double; M a text literal
// (delimiter byte, then characters up to the delimiter); H read a variable
// (sigil byte, u16 number); V ... ) an array element with integer subscripts
// between them ("," separates subscripts); v a whole-variable reference (pushes
// 0); R negate; + - * / % arithmetic (+ also joins texts); = ! < > S Z comparisons
// (S <=, Z >=); & | logical; A O ^ bitwise; s number to text; i text to number.
//
// Arithmetic modes: 1 integer, 2 real, 3 integer with a text result, 4 real with a
// text result. Inside subscripts numbers are always integers.
//
// Failures are reported once, where found, and stop the evaluation:
//   900030 (fatal)  unknown opcode or malformed code: an instruction cut short, an
//                   operand too short for its opcode, stack overflow (1024 entries)
//                   or underflow, more than 1023 texts, a text over 4095 bytes,
//                   more than 255 open subscript levels, a ")" without "V", or a
//                   subscript level still open at the end;
//   108010 (fatal)  a user variable (number >= 1000) without a record;
//   107010 (fatal)  a subscript outside its dimension;
//   160010 (fatal)  a text mixed with a number in + = ! or a text subscript;
//   108210 (fatal)  "i" on a text that is not a number;
//   none            "i" on "0x" with no or too many hex digits; a variable
//                   instruction in load mode (loadModeFailed); a string slot that
//                   cannot be allocated (the stop flag is set).
// After a failure the integer and real entries return the bottom stack entry (0 on
// an empty stack) and the text entry returns 0 with an empty text.

#include <cstdint>

#include "script/compiled_format.h"
#include "script/evaluator_arithmetic.h"
#include "script/evaluator_state.h"
#include "script/prepared_expression.h"

namespace tamsel {

struct Runtime;

// Entries selected by the value type of an argument record: 1 integer, 2 real,
// 3 text (integer arithmetic), 4 text (real arithmetic); the real entry also
// accepts 6..9 (real arithmetic). A value type without an entry reports 900030.
int64_t evaluateInteger(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t valueType);
double evaluateReal(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t valueType);
// `buffer` holds at least kTextBufferSize bytes; the text is zero-terminated and
// its length returned.
int32_t evaluateString(Runtime& rt, char* buffer, const uint8_t* code, uint32_t length, uint8_t valueType);

// Value types 1 and 3 select integer arithmetic in the integer and real entries.
inline bool selectsIntegerArithmetic(uint8_t valueType) {
  return valueType == kValueInteger || valueType == kValueString;
}

// The integer and real entries again, taking the code's prepared form when there is
// one and the value type selects integer arithmetic (script/prepared_expression.h).
// Same results as the entries above; `prepared` may be null.
inline int64_t evaluateInteger(Runtime& rt, const PreparedExpression* prepared, const uint8_t* code, uint32_t length,
                               uint8_t valueType) {
  int64_t value = 0;
  if (prepared && selectsIntegerArithmetic(valueType) && runPreparedExpression(rt, *prepared, value)) return value;
  return evaluateInteger(rt, code, length, valueType);
}
inline double evaluateReal(Runtime& rt, const PreparedExpression* prepared, const uint8_t* code, uint32_t length,
                           uint8_t valueType) {
  int64_t value = 0;
  if (prepared && selectsIntegerArithmetic(valueType) && runPreparedExpression(rt, *prepared, value)) {
    return static_cast<double>(value);
  }
  return evaluateReal(rt, code, length, valueType);
}

// Runs `code` in one arithmetic mode (1..4); the result is read with the accessors
// below. Returns false after a failure.
bool evaluateInMode(Runtime& rt, const uint8_t* code, uint32_t length, uint8_t mode);

// Run mode (true) or load mode (false): in load mode the variable instructions
// fail without a message and set loadModeFailed.
void setEvaluatorMode(Runtime& rt, bool run);

// Reference-only evaluation for variable definitions: resolves the last variable
// reference without reading values. For a top-level element reference the
// subscripts are not checked; they are copied to `subscripts` (at most `capacity`)
// and their number returned (it may exceed `capacity`); 0 for a plain reference,
// -1 after a failure.
int evaluateReference(Runtime& rt, const uint8_t* code, uint32_t length, int64_t* subscripts, int capacity);

// Reference-only evaluation for an out-parameter: resolves the variable element the
// code names, into lastReference, without reading a value. A top-level element
// reference gets its element index, its subscripts checked as a read checks them
// (107010); a user variable without a record reports 108010. 0, or -1 after a
// failure.
int evaluateTargetReference(Runtime& rt, const uint8_t* code, uint32_t length);

// The variable element designated by the last evaluation.
const VariableRef& lastReference(const Runtime& rt);

}  // namespace tamsel
