#pragma once
// Prepared expressions: the integer-arithmetic form of an expression's code,
// decoded once when its script body loads.
//
// Most expressions a script runs are arithmetic and comparisons on numeric
// variables, their elements and constants. For those, the byte code is turned
// into a short list of steps with the operands decoded, constants folded into
// the operation that takes them, and the stack depth checked in advance, so that
// a run needs no bounds checks. A prepared run gives exactly what the general evaluator gives in integer
// arithmetic (modes 1 and 3 with a number result): the same value, the same
// lastReference, the same stack bottom.
//
// Texts enter only where a comparison gives a number: a scalar text variable
// compared with a literal (`t == "ab"`), the literal decoded once. An expression
// that is nothing but a literal is kept as its text (onlyText) for handlers that
// assign texts; it has no steps and the runners give up on it. Other code with
// texts, or anything the general evaluator would report before it runs, is not
// prepared. A run that meets a variable it cannot read as a number (a text,
// a missing record) or a subscript outside its dimension gives up before it has
// changed anything and the caller evaluates the code the general way, which
// reports what there is to report. Reading a variable has no side effects, so
// starting over changes nothing.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "script/evaluator_arithmetic.h"
#include "script/evaluator_state.h"
#include "script/variable_store.h"

namespace tamsel {

struct Runtime;

enum class PreparedOp : uint8_t {
  Constant,
  ReadVariable,        // a scalar user variable (number >= 1000)
  ReadSystemVariable,  // element 0 of a system variable
  ReadLoopCounter,     // the system variable holding the innermost loop's counter
  CompareText,         // a scalar text variable against `text`: 1 when equal, or when
                       // not equal with `value` 0; 0 otherwise
  ReadCallSlot,        // element `value` (a constant) of the integer parameters or
                       // results of the running task's call level, `number` 50 or 54
  Placeholder,         // the 0 an array reference stands on while its subscripts are pushed
  ReadElement,         // an array element: `value` subscripts above a placeholder
  ReadElementAt,       // an element of array `number` whose one subscript is the value
                       // below it, which it replaces (no placeholder)
  Negate,
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  LogicalAnd,
  LogicalOr,
  BitAnd,
  BitOr,
  BitXor,
  // The same binary operations with the constant right operand in `value`. A
  // divisor is never 0 or -1: those are prepared as what they give, a
  // multiplication by 0 or a negation.
  AddConstant,
  SubtractConstant,
  MultiplyConstant,
  DivideConstant,
  RemainderConstant,
  EqualConstant,
  NotEqualConstant,
  LessConstant,
  GreaterConstant,
  LessEqualConstant,
  GreaterEqualConstant,
  LogicalAndConstant,
  LogicalOrConstant,
  BitAndConstant,
  BitOrConstant,
  BitXorConstant,
  // The same binary operations with a scalar user variable, `number`, as the
  // right operand.
  AddVariable,
  SubtractVariable,
  MultiplyVariable,
  DivideVariable,
  RemainderVariable,
  EqualVariable,
  NotEqualVariable,
  LessVariable,
  GreaterVariable,
  LessEqualVariable,
  GreaterEqualVariable,
  LogicalAndVariable,
  LogicalOrVariable,
  BitAndVariable,
  BitOrVariable,
  BitXorVariable,
};

constexpr int kPreparedBinaryCount = static_cast<int>(PreparedOp::BitXor) - static_cast<int>(PreparedOp::Add) + 1;

// The plain binary operation behind an operation with a constant or variable operand.
inline PreparedOp plainOperation(PreparedOp op) {
  int value = static_cast<int>(op);
  if (op >= PreparedOp::AddVariable) value -= 2 * kPreparedBinaryCount;
  else if (op >= PreparedOp::AddConstant) value -= kPreparedBinaryCount;
  return static_cast<PreparedOp>(value);
}

using PreparedSystemRead = int64_t (*)(Runtime& rt, int64_t element);

// Literal texts of prepared expressions, decoded when the body loads; a deque, so
// that steps may point at its elements while it grows.
using PreparedTexts = std::deque<std::string>;

struct PreparedStep {
  PreparedOp op = PreparedOp::Constant;
  uint32_t number = 0;                       // variable number
  int64_t value = 0;                         // constant
  union {
    PreparedSystemRead readSystem = nullptr;  // a system variable's integer reader, when it has one
                                              // (leaves, ReadElement, ReadElementAt)
    const std::string* text;                  // CompareText: the literal
  };
};

constexpr int kPreparedStackSize = 32;
// The system variable a loop's counter is read through.
constexpr uint32_t kLoopCounterVariable = 48;
// The system variables of the integer parameters and results of a call level.
constexpr uint32_t kIntegerParameterVariable = 50;
constexpr uint32_t kIntegerResultVariable = 54;
constexpr int kMaxPreparedArrayNesting = 8;  // array references open at one time

struct PreparedExpression {
  const PreparedStep* steps = nullptr;  // set once the body's step list is complete
  uint32_t firstStep = 0;               // in the body's step list
  uint16_t stepCount = 0;
  // The number of the user variable when the expression is nothing but a read of
  // it; 0 otherwise.
  uint32_t onlyVariable = 0;
  // When the expression is a user variable combined with a constant (`x > 1000`),
  // the variable, the operation (without the constant) and the constant; 0, or
  // the operation Constant, otherwise.
  uint32_t pairVariable = 0;
  PreparedOp pairOp = PreparedOp::Constant;
  int64_t pairConstant = 0;
  uint8_t finalDepth = 0;  // entries left on the stack
  // A constant or variable read followed only by negations and operations with
  // a constant or variable operand: it runs without a stack (prepared_chain.h).
  bool isChain = false;
  // The last variable instruction; its element is the one computed at run time
  // when that instruction is an array element.
  VariableRef lastReference;
  bool lastIsElement = false;
  // The text when the expression is a literal and nothing else; null otherwise.
  const std::string* onlyText = nullptr;
};

// Appends the steps of `code` to `steps`, its literals to `texts`, and describes
// them in `out`; false (and `steps` unchanged) when the code has anything a
// prepared run does not do.
bool prepareExpression(const uint8_t* code, uint32_t length, std::vector<PreparedStep>& steps, PreparedTexts& texts,
                       PreparedExpression& out);

// A binary operation of integer arithmetic; zero divisors give 0.
inline int64_t applyPreparedOperation(PreparedOp op, int64_t a, int64_t b) {
  switch (op) {
    case PreparedOp::Add: return wrapAdd(a, b);
    case PreparedOp::Subtract: return wrapSubtract(a, b);
    case PreparedOp::Multiply: return wrapMultiply(a, b);
    case PreparedOp::Divide: return divideOrZero(a, b);
    case PreparedOp::Remainder: return remainderOrZero(a, b);
    case PreparedOp::Equal: return a == b;
    case PreparedOp::NotEqual: return a != b;
    case PreparedOp::Less: return a < b;
    case PreparedOp::Greater: return a > b;
    case PreparedOp::LessEqual: return a <= b;
    case PreparedOp::GreaterEqual: return a >= b;
    case PreparedOp::LogicalAnd: return a != 0 && b != 0;
    case PreparedOp::LogicalOr: return a != 0 || b != 0;
    case PreparedOp::BitAnd: return a & b;
    case PreparedOp::BitOr: return a | b;
    case PreparedOp::BitXor: return a ^ b;
    default: return 0;
  }
}

// What a general run leaves behind for those who read it after the evaluation:
// the stack bottom, the last reference and the failure flags. The rest of the
// evaluator's state is set afresh by every general run.
inline void leavePreparedResult(EvaluatorState& ev, const PreparedExpression& expression, int64_t bottom) {
  ev.top = expression.finalDepth;
  ev.integers[0] = bottom;
  ev.entrySlot[0] = 0;
  ev.lastReference = expression.lastReference;
  ev.loadModeFailed = false;
  ev.failed = false;
}

// The value of an expression of the variable-with-constant shape (`x > 1000`)
// when its variable is an integer with an element; false, with nothing changed,
// otherwise. The caller makes sure that the evaluator is in neither load nor
// reference mode and leaves its state. `op` is the expression's pairOp; a caller
// that knows it when it is compiled passes it as a constant and the choice of
// operation goes away.
inline bool pairValue(const std::vector<ScriptVariable>& variables, const PreparedExpression& expression,
                      PreparedOp op, int64_t& result) {
  if (expression.pairVariable == 0) return false;
  const ScriptVariable* variable =
      recordIn(variables.data(), variables.data() + variables.size(), expression.pairVariable);
  if (!variable || variable->type != kVariableInteger || variable->elementCount <= 0) return false;
  result = applyPreparedOperation(op, variable->integers[0], expression.pairConstant);
  return true;
}

// pairValue, with the evaluator's state left as after a general run.
inline bool runPreparedPair(EvaluatorState& ev, const std::vector<ScriptVariable>& variables,
                            const PreparedExpression& expression, int64_t& result) {
  if (ev.loadMode || ev.referenceOnly) return false;
  if (!pairValue(variables, expression, expression.pairOp, result)) return false;
  leavePreparedResult(ev, expression, result);
  return true;
}

// Runs a prepared expression in integer arithmetic and leaves the evaluator's
// state as the general run would. False when it met a variable it cannot read as
// a number; nothing has been changed then.
bool runPreparedExpression(Runtime& rt, const PreparedExpression& expression, int64_t& result);

}  // namespace tamsel
