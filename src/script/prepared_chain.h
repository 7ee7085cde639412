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

// The variable table as the prepared runners see it: reading never changes it.
struct PreparedVariables {
  const ScriptVariable* first;
  const ScriptVariable* end;

  explicit PreparedVariables(const Runtime& rt)
      : first(rt.script.variables.table.data()), end(first + rt.script.variables.table.size()) {}

  // Variable `number`'s record, or null beyond the table.
  const ScriptVariable* record(uint32_t number) const { return recordIn(first, end, number); }

  // Variable `number`'s record when it is an integer, else null.
  const ScriptVariable* integerRecord(uint32_t number) const {
    const ScriptVariable* variable = record(number);
    return variable && variable->type == kVariableInteger ? variable : nullptr;
  }

  // The value of an integer scalar; false for any other variable.
  bool integerScalar(uint32_t number, int64_t& value) const {
    const ScriptVariable* variable = integerRecord(number);
    if (!variable || variable->elementCount <= 0) return false;
    value = variable->integers[0];
    return true;
  }
};

// The value of a CompareText step; false when the variable is not a text with an
// element, or holds more than the evaluator can push (it reports that).
inline bool compareTextLeaf(const PreparedVariables& variables, const PreparedStep& step, int64_t& value) {
  const ScriptVariable* variable = variables.record(step.number);
  if (!variable || variable->type != kVariableString || variable->elementCount <= 0) return false;
  const std::string& text = variable->strings[0];
  if (text.size() > static_cast<size_t>(kMaxTextLength)) return false;
  value = (text == *step.text) == (step.value != 0);
  return true;
}

// The value of a ReadCallSlot step as the system-variable functions give it;
// false when the variable is not an integer or the slot number lies outside its
// dimension (the general run reports that).
inline bool callSlotLeaf(const Runtime& rt, const PreparedVariables& variables, const PreparedStep& step,
                         int64_t& value) {
  const ScriptVariable* variable = variables.integerRecord(step.number);
  if (!variable || static_cast<uint64_t>(step.value) > static_cast<uint64_t>(int64_t{variable->dimensions[0]} - 1)) {
    return false;
  }
  const ScriptTask* task = rt.script.executor.currentTask;
  const int64_t slot = step.value;
  value = 0;
  if (!task || slot < 1 || slot > kParameterSlots) return true;
  if (step.number == kIntegerParameterVariable) {
    value = task->parameters[task->callDepth][slot - 1].integer;
  } else if (task->callDepth + 1 < kNestingLevels) {
    value = task->results[task->callDepth + 1][slot - 1].integer;
  }
  return true;
}

// Element `index` of a variable whose subscripts passed their bounds check, as the
// general evaluator pushes it: an element of an integer array inline, anything
// else through readPreparedNumber.
inline bool readPreparedElement(Runtime& rt, const ScriptVariable* variable, const PreparedStep& step,
                                uint64_t index, int64_t& value) {
  if (variable && step.number >= kFirstUserVariable && variable->type == kVariableInteger &&
      index < static_cast<uint64_t>(variable->elementCount)) {
    value = variable->integers[index];
    return true;
  }
  int64_t read = 0;
  if (!readPreparedNumber(rt, step.number, static_cast<int64_t>(index), step.readSystem, read)) return false;
  value = read;
  return true;
}

// The size of a dimension as the general evaluator takes it: 0 past the record's
// dimensions or without a record.
inline int64_t dimensionSize(const ScriptVariable* variable, int dimension) {
  return (variable && dimension < kMaxDimensionCount) ? variable->dimensions[dimension] : 0;
}

// Whether a subscript lies in 0 .. size - 1 of dimension `dimension`, in the one
// unsigned comparison the general evaluator makes (a size of 0 lets any through).
inline bool subscriptInside(const ScriptVariable* variable, int dimension, int64_t subscript) {
  return static_cast<uint64_t>(subscript) <= static_cast<uint64_t>(dimensionSize(variable, dimension) - 1);
}

// A ReadElementAt step: replaces `value`, the subscript, with the element;
// false for what the general run reports.
inline bool readPreparedElementAt(Runtime& rt, const PreparedVariables& variables, const PreparedStep& step,
                                  int64_t& value) {
  const ScriptVariable* variable = variables.record(step.number);
  if (!subscriptInside(variable, 0, value)) return false;
  return readPreparedElement(rt, variable, step, static_cast<uint64_t>(value), value);
}

// A scalar user variable as a number: an integer inline, anything else through
// readPreparedNumber.
inline bool readPreparedScalar(Runtime& rt, const PreparedVariables& variables, uint32_t number, int64_t& value) {
  if (variables.integerScalar(number, value)) return true;
  int64_t read = 0;  // kept apart, so that `value` may stay in a register
  if (!readPreparedNumber(rt, number, 0, nullptr, read)) return false;
  value = read;
  return true;
}

// The value a constant or a variable read pushes.
inline bool readPreparedLeaf(Runtime& rt, const PreparedVariables& variables, const PreparedStep& step,
                             int64_t& value) {
  switch (step.op) {
    case PreparedOp::Constant: value = step.value; return true;
    case PreparedOp::ReadVariable: return readPreparedScalar(rt, variables, step.number, value);
    case PreparedOp::ReadLoopCounter:
      // The counter lives in the running task; no call is needed to read it.
      if (variables.integerRecord(step.number)) {
        value = innermostLoopCounterOf(rt.script.executor.currentTask);
        return true;
      }
      break;
    case PreparedOp::CompareText: return compareTextLeaf(variables, step, value);
    case PreparedOp::ReadCallSlot: return callSlotLeaf(rt, variables, step, value);
    default: break;
  }
  int64_t read = 0;
  if (step.readSystem && variables.integerRecord(step.number)) {
    read = step.readSystem(rt, 0);
  } else if (!readPreparedNumber(rt, step.number, 0, step.readSystem, read)) {
    return false;
  }
  value = read;
  return true;
}

// Applies a chain's step after its leaf (a negation, an element read, or an
// operation with its constant or variable operand) to `value`;
// `readScalar(number, operand)` reads a variable operand and
// `readElementAt(step, value)` replaces a subscript with its element.
template <typename ReadScalar, typename ReadElement>
inline bool applyFoldedStep(const PreparedStep& step, int64_t& value, ReadScalar readScalar,
                            ReadElement readElementAt) {
  int64_t operand = 0;
  switch (step.op) {
    case PreparedOp::Negate: value = wrapSubtract(0, value); return true;
    case PreparedOp::ReadElementAt: return readElementAt(step, value);
    case PreparedOp::AddConstant: value = wrapAdd(value, step.value); return true;
    case PreparedOp::SubtractConstant: value = wrapSubtract(value, step.value); return true;
    case PreparedOp::MultiplyConstant: value = wrapMultiply(value, step.value); return true;
    case PreparedOp::DivideConstant: value /= step.value; return true;  // never by 0 or -1
    case PreparedOp::RemainderConstant: value %= step.value; return true;
    case PreparedOp::EqualConstant: value = value == step.value; return true;
    case PreparedOp::NotEqualConstant: value = value != step.value; return true;
    case PreparedOp::LessConstant: value = value < step.value; return true;
    case PreparedOp::GreaterConstant: value = value > step.value; return true;
    case PreparedOp::LessEqualConstant: value = value <= step.value; return true;
    case PreparedOp::GreaterEqualConstant: value = value >= step.value; return true;
    case PreparedOp::AddVariable:
      if (!readScalar(step.number, operand)) return false;
      value = wrapAdd(value, operand);
      return true;
    case PreparedOp::SubtractVariable:
      if (!readScalar(step.number, operand)) return false;
      value = wrapSubtract(value, operand);
      return true;
    case PreparedOp::MultiplyVariable:
      if (!readScalar(step.number, operand)) return false;
      value = wrapMultiply(value, operand);
      return true;
    case PreparedOp::LogicalAndConstant:
    case PreparedOp::LogicalOrConstant:
    case PreparedOp::BitAndConstant:
    case PreparedOp::BitOrConstant:
    case PreparedOp::BitXorConstant:
      value = applyPreparedOperation(plainOperation(step.op), value, step.value);
      return true;
    case PreparedOp::DivideVariable:
    case PreparedOp::RemainderVariable:
    case PreparedOp::EqualVariable:
    case PreparedOp::NotEqualVariable:
    case PreparedOp::LessVariable:
    case PreparedOp::GreaterVariable:
    case PreparedOp::LessEqualVariable:
    case PreparedOp::GreaterEqualVariable:
    case PreparedOp::LogicalAndVariable:
    case PreparedOp::LogicalOrVariable:
    case PreparedOp::BitAndVariable:
    case PreparedOp::BitOrVariable:
    case PreparedOp::BitXorVariable:
      if (!readScalar(step.number, operand)) return false;
      value = applyPreparedOperation(plainOperation(step.op), value, operand);
      return true;
    default:
      // A chain holds nothing else after its leaf.
      __builtin_unreachable();
  }
}

// Applies a chain's steps after its leaf, [step, end), to `value`; false when a
// variable operand or an element cannot be read.
template <typename ReadScalar, typename ReadElement>
inline bool applyFoldedSteps(const PreparedStep* step, const PreparedStep* end, int64_t& value, ReadScalar readScalar,
                             ReadElement readElementAt) {
  for (; step != end; ++step) {
    if (!applyFoldedStep(*step, value, readScalar, readElementAt)) return false;
  }
  return true;
}

// A chain whose variables are all integer scalars (and the loop counter), run
// without a single call, so that a handler using it needs no registers saved.
// False for anything else, with nothing changed; the caller then runs the full
// prepared form. Only for handlers: a command never runs inside an evaluation, so
// the evaluator is neither loading a body nor resolving a reference.
inline bool quickChainValue(const Runtime& rt, const PreparedStep* steps, uint16_t stepCount, int64_t& result) {
  const PreparedVariables variables(rt);
  auto readScalar = [&](uint32_t number, int64_t& operand) { return variables.integerScalar(number, operand); };
  // Only elements of integer arrays; the full prepared form reads the rest.
  auto readElementAt = [&](const PreparedStep& step, int64_t& value) {
    const ScriptVariable* variable = variables.integerRecord(step.number);
    if (!variable || step.number < kFirstUserVariable || !subscriptInside(variable, 0, value) ||
        static_cast<uint64_t>(value) >= static_cast<uint64_t>(variable->elementCount)) {
      return false;
    }
    value = variable->integers[value];
    return true;
  };
  const PreparedStep& leaf = steps[0];
  int64_t value = 0;
  switch (leaf.op) {
    case PreparedOp::Constant: value = leaf.value; break;
    case PreparedOp::ReadVariable:
      if (!variables.integerScalar(leaf.number, value)) return false;
      break;
    case PreparedOp::ReadLoopCounter:
      if (!variables.integerRecord(leaf.number)) return false;
      value = innermostLoopCounterOf(rt.script.executor.currentTask);
      break;
    case PreparedOp::ReadCallSlot:
      if (!callSlotLeaf(rt, variables, leaf, value)) return false;
      break;
    default: return false;
  }
  if (!applyFoldedSteps(steps + 1, steps + stepCount, value, readScalar, readElementAt)) return false;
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
// at once. No command runs inside an evaluation, so the evaluator is in neither
// load nor reference mode. The pair and chain shapes take only their quick path,
// without a call, and leave the evaluator's state alone, since nothing reads it
// after such a handler; when they give up, the handler goes on with the Steps
// shape, which runs the full prepared form. False when that gave up too; the
// caller then evaluates the general way. kPairOp is the pair's operation when
// the handler was chosen for it, Constant when it is read from the expression.
template <PreparedShape kShape, PreparedOp kPairOp = PreparedOp::Constant>
inline bool preparedValue(Runtime& rt, const PreparedExpression& expression, int64_t& result) {
  if constexpr (kShape == PreparedShape::Pair) {
    const PreparedOp op = kPairOp == PreparedOp::Constant ? expression.pairOp : kPairOp;
    return pairValue(rt.script.variables.table, expression, op, result);
  } else if constexpr (kShape == PreparedShape::Chain) {
    return quickChainValue(rt, expression.steps, expression.stepCount, result);
  } else {
    return runPreparedExpression(rt, expression, result);
  }
}

}  // namespace tamsel
