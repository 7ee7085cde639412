#pragma once
// Running prepared expressions where they are needed, without a call.
//
// Most expressions in a script are chains: a constant or a variable read,
// followed by operations that each take their other operand themselves, a
// constant or a scalar variable (`x + 1`, `i * 3 % 7 + x`). A chain never holds
// more than one stack entry, so it runs in a register. Everything else goes to
// the step runner in prepared_expression.cpp. Handlers chosen per command know
// the shape of their expression when the body loads.

#include "app/runtime.h"
#include "script/prepared_expression.h"
#include "script/script_task.h"

namespace tamsel {

// Reads element `element` of a variable as the general evaluator pushes it in
// integer arithmetic; false for what it would not push as a number (a text, a
// missing user variable).
bool readPreparedNumber(Runtime& rt, uint32_t number, int64_t element, PreparedSystemRead readSystem,
                        int64_t& value);

// Runs the steps of any prepared expression; false when it gave up. Leaves the
// evaluator's state to the caller.
bool runPreparedSteps(Runtime& rt, const PreparedExpression& expression, int64_t& result, int64_t& lastElement);

// A scalar user variable as a number: an integer inline, anything else through
// readPreparedNumber. `variables` is the variable table, which reading never
// changes.
inline bool readPreparedScalar(Runtime& rt, const ScriptVariable* variables, size_t variableCount, uint32_t number,
                               int64_t& value) {
  if (number < variableCount) {
    const ScriptVariable& variable = variables[number];
    if (variable.type == kVariableInteger && variable.elementCount > 0) {
      value = variable.integers[0];
      return true;
    }
  }
  return readPreparedNumber(rt, number, 0, nullptr, value);
}

// The value a constant or a variable read pushes.
inline bool readPreparedLeaf(Runtime& rt, const ScriptVariable* variables, size_t variableCount,
                             const PreparedStep& step, int64_t& value) {
  switch (step.op) {
    case PreparedOp::Constant: value = step.value; return true;
    case PreparedOp::ReadVariable: return readPreparedScalar(rt, variables, variableCount, step.number, value);
    case PreparedOp::ReadLoopCounter:
      // The counter lives in the running task; no call is needed to read it.
      if (step.number < variableCount && variables[step.number].type == kVariableInteger) {
        value = innermostLoopCounterOf(rt.script.executor.currentTask);
        return true;
      }
      break;
    default: break;
  }
  if (step.readSystem && step.number < variableCount && variables[step.number].type == kVariableInteger) {
    value = step.readSystem(rt, 0);
    return true;
  }
  return readPreparedNumber(rt, step.number, 0, step.readSystem, value);
}

// Applies a negation, or an operation with its constant or variable operand, to
// `value`.
inline bool applyFoldedStep(Runtime& rt, const ScriptVariable* variables, size_t variableCount,
                            const PreparedStep& step, int64_t& value) {
  int64_t operand = 0;
  switch (step.op) {
    case PreparedOp::Negate: value = wrapSubtract(0, value); return true;
    case PreparedOp::AddConstant: value = wrapAdd(value, step.value); return true;
    case PreparedOp::SubtractConstant: value = wrapSubtract(value, step.value); return true;
    case PreparedOp::MultiplyConstant: value = wrapMultiply(value, step.value); return true;
    case PreparedOp::DivideConstant: value = divideOrZero(value, step.value); return true;
    case PreparedOp::RemainderConstant: value = remainderOrZero(value, step.value); return true;
    case PreparedOp::EqualConstant: value = value == step.value; return true;
    case PreparedOp::NotEqualConstant: value = value != step.value; return true;
    case PreparedOp::LessConstant: value = value < step.value; return true;
    case PreparedOp::GreaterConstant: value = value > step.value; return true;
    case PreparedOp::LessEqualConstant: value = value <= step.value; return true;
    case PreparedOp::GreaterEqualConstant: value = value >= step.value; return true;
    case PreparedOp::AddVariable:
      if (!readPreparedScalar(rt, variables, variableCount, step.number, operand)) return false;
      value = wrapAdd(value, operand);
      return true;
    case PreparedOp::SubtractVariable:
      if (!readPreparedScalar(rt, variables, variableCount, step.number, operand)) return false;
      value = wrapSubtract(value, operand);
      return true;
    default:
      if (step.op >= PreparedOp::AddVariable) {
        if (!readPreparedScalar(rt, variables, variableCount, step.number, operand)) return false;
      } else {
        operand = step.value;
      }
      value = applyPreparedOperation(plainOperation(step.op), value, operand);
      return true;
  }
}

// Runs a chain; false when a variable cannot be read as a number. Leaves the
// evaluator's state to the caller.
inline bool runPreparedChain(Runtime& rt, const PreparedExpression& expression, int64_t& result) {
  const ScriptVariable* const variables = rt.script.variables.table.data();
  const size_t variableCount = rt.script.variables.table.size();
  const PreparedStep* step = expression.steps;
  const PreparedStep* const end = step + expression.stepCount;
  int64_t value = 0;
  if (!readPreparedLeaf(rt, variables, variableCount, *step, value)) return false;
  while (++step != end) {
    if (!applyFoldedStep(rt, variables, variableCount, *step, value)) return false;
  }
  result = value;
  return true;
}

// How a prepared expression runs best: the variable-with-constant shape, a
// chain, or the step runner.
enum class PreparedShape : uint8_t { Pair, Chain, Steps };

inline PreparedShape preparedShapeOf(const PreparedExpression& expression) {
  if (expression.pairVariable != 0) return PreparedShape::Pair;
  return expression.isChain ? PreparedShape::Chain : PreparedShape::Steps;
}

// The value of a prepared expression of shape kShape, for a handler that uses it
// at once: the pair and chain shapes run here and leave the evaluator's state
// alone, since nothing reads it after such a handler. False when the prepared
// form gave up; the caller then evaluates the general way.
template <PreparedShape kShape>
inline bool preparedValue(Runtime& rt, const PreparedExpression& expression, int64_t& result) {
  EvaluatorState& ev = rt.script.evaluator;
  if constexpr (kShape == PreparedShape::Pair) {
    return pairValue(ev, rt.script.variables.table, expression, result);
  } else if constexpr (kShape == PreparedShape::Chain) {
    return !ev.loadMode && !ev.referenceOnly && runPreparedChain(rt, expression, result);
  } else {
    return runPreparedExpression(rt, expression, result);
  }
}

}  // namespace tamsel
