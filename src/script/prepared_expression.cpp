#include "script/prepared_expression.h"

#include <cstring>

#include "app/runtime.h"
#include "script/evaluator_arithmetic.h"
#include "script/expression_operands.h"
#include "script/system_variables.h"
#include "script/variable_store.h"

namespace tamsel {
namespace {

constexpr uint32_t kMaxPreparedSteps = 0xFFFF;

// The binary operation of an opcode, or false.
bool binaryOperation(uint8_t opcode, PreparedOp& op) {
  switch (opcode) {
    case '+': op = PreparedOp::Add; return true;
    case '-': op = PreparedOp::Subtract; return true;
    case '*': op = PreparedOp::Multiply; return true;
    case '/': op = PreparedOp::Divide; return true;
    case '%': op = PreparedOp::Remainder; return true;
    case '=': op = PreparedOp::Equal; return true;
    case '!': op = PreparedOp::NotEqual; return true;
    case '<': op = PreparedOp::Less; return true;
    case '>': op = PreparedOp::Greater; return true;
    case 'S': op = PreparedOp::LessEqual; return true;
    case 'Z': op = PreparedOp::GreaterEqual; return true;
    case '&': op = PreparedOp::LogicalAnd; return true;
    case '|': op = PreparedOp::LogicalOr; return true;
    case 'A': op = PreparedOp::BitAnd; return true;
    case 'O': op = PreparedOp::BitOr; return true;
    case '^': op = PreparedOp::BitXor; return true;
    default: return false;
  }
}

constexpr int kConstantOffset = static_cast<int>(PreparedOp::AddConstant) - static_cast<int>(PreparedOp::Add);

PreparedOp withConstantOperand(PreparedOp op) {
  return static_cast<PreparedOp>(static_cast<int>(op) + kConstantOffset);
}

// An element of a variable as the general evaluator pushes it in integer
// arithmetic; false for what it would not push as a number.
bool readNumber(Runtime& rt, uint32_t number, int64_t element, PreparedSystemRead readSystem, int64_t& value) {
  const auto& table = rt.script.variables.table;
  const ScriptVariable* variable = number < table.size() ? &table[number] : nullptr;
  if (number >= kFirstUserVariable) {
    if (!variable) return false;  // the general run reports the missing record
    const bool inside = element >= 0 && element < variable->elementCount;
    switch (variable->type) {
      case kVariableInteger: value = inside ? variable->integers[static_cast<size_t>(element)] : 0; return true;
      case kVariableReal:
        value = inside ? truncateToInteger(variable->reals[static_cast<size_t>(element)]) : 0;
        return true;
      case kVariableString: return false;
      default: value = 0; return true;
    }
  }
  switch (variable ? variable->type : kVariableUndefined) {
    case kVariableInteger: value = readSystem ? readSystem(rt, element) : 0; return true;
    case kVariableReal: value = truncateToInteger(readSystemReal(rt, number, element)); return true;
    case kVariableString: return false;
    default: value = 0; return true;
  }
}

}  // namespace

bool prepareExpression(const uint8_t* code, uint32_t length, std::vector<PreparedStep>& steps,
                       PreparedExpression& out) {
  const size_t first = steps.size();
  auto giveUp = [&] {
    steps.resize(first);
    return false;
  };
  PreparedExpression prepared;
  prepared.firstStep = static_cast<uint32_t>(first);
  int depth = 0;
  // Array references open at this point: where each one's placeholder stands.
  struct OpenArray {
    int placeholder;
    uint32_t number;
    uint8_t sigil;
  };
  OpenArray open[kMaxPreparedArrayNesting];
  int openCount = 0;
  uint32_t pc = 0;
  while (pc < length) {
    if (length - pc < 3) return giveUp();
    const uint8_t opcode = code[pc];
    const uint32_t operandLength = static_cast<uint32_t>(code[pc + 1] | (code[pc + 2] << 8));
    if (length - pc - 3 < operandLength) return giveUp();
    const uint8_t* operand = code + pc + 3;
    pc += 3 + operandLength;

    PreparedStep step;
    PreparedOp binary = PreparedOp::Add;
    switch (opcode) {
      case 'B':
      case 'W':
      case 'I':
      case 'L': {
        const int bytes = opcode == 'B' ? 1 : opcode == 'W' ? 2 : opcode == 'I' ? 4 : 8;
        if (operandLength < static_cast<uint32_t>(bytes)) return giveUp();
        step.value = readSignedOperand(operand, bytes);
        break;
      }
      case 'F': {
        if (operandLength < 8) return giveUp();
        const uint64_t bits = static_cast<uint64_t>(readSignedOperand(operand, 8));
        double real;
        std::memcpy(&real, &bits, sizeof real);
        step.value = truncateToInteger(real);
        break;
      }
      case 'V': {
        if (operandLength < 3 || openCount == kMaxPreparedArrayNesting) return giveUp();
        const uint32_t number = static_cast<uint32_t>(operand[1] | (operand[2] << 8));
        open[openCount++] = {depth, number, sigilKind(operand[0])};
        step.op = PreparedOp::Placeholder;
        break;
      }
      case ')': {
        if (openCount == 0) return giveUp();
        const OpenArray array = open[--openCount];
        const int subscripts = depth - (array.placeholder + 1);
        if (subscripts < 0) return giveUp();  // the placeholder was consumed
        step.op = PreparedOp::ReadElement;
        step.number = array.number;
        step.value = subscripts;
        if (array.number < kFirstUserVariable) step.readSystem = systemVariable(array.number).integer;
        prepared.lastReference.number = array.number;
        prepared.lastReference.sigil = array.sigil;
        prepared.lastIsElement = true;
        break;
      }
      case 'H':
      case 'v': {
        if (operandLength < 3) return giveUp();
        const uint32_t number = static_cast<uint32_t>(operand[1] | (operand[2] << 8));
        prepared.lastReference.number = number;
        prepared.lastReference.sigil = sigilKind(operand[0]);
        prepared.lastReference.element = 0;
        prepared.lastIsElement = false;
        if (opcode == 'v') {
          prepared.lastReference.isReference = 1;  // pushes 0 without reading
        } else {
          step.op = number >= kFirstUserVariable ? PreparedOp::ReadVariable : PreparedOp::ReadSystemVariable;
          step.number = number;
          if (step.op == PreparedOp::ReadSystemVariable) step.readSystem = systemVariable(number).integer;
        }
        break;
      }
      case ',':
        continue;
      case 'i':  // a number stays a number
        if (depth < 1) return giveUp();
        continue;
      case 'R':
        if (depth < 1) return giveUp();
        step.op = PreparedOp::Negate;
        break;
      default:
        if (!binaryOperation(opcode, binary)) return giveUp();
        if (depth < 2) return giveUp();
        step.op = binary;
        break;
    }

    const bool pushes = step.op == PreparedOp::Constant || step.op == PreparedOp::ReadVariable ||
                        step.op == PreparedOp::ReadSystemVariable || step.op == PreparedOp::Placeholder;
    if (pushes) {
      if (++depth > kPreparedStackSize) return giveUp();
    } else if (step.op == PreparedOp::ReadElement) {
      depth -= static_cast<int>(step.value);  // the subscripts go; the placeholder becomes the element
    } else if (step.op != PreparedOp::Negate) {
      --depth;
      // A constant right operand is taken by the operation itself.
      if (steps.size() > first && steps.back().op == PreparedOp::Constant) {
        step.value = steps.back().value;
        step.op = withConstantOperand(step.op);
        steps.pop_back();
      }
    }
    if (steps.size() - first >= kMaxPreparedSteps) return giveUp();
    steps.push_back(step);
  }
  if (openCount != 0) return giveUp();
  prepared.stepCount = static_cast<uint16_t>(steps.size() - first);
  prepared.finalDepth = static_cast<uint8_t>(depth);
  if (prepared.stepCount == 1 && steps[first].op == PreparedOp::ReadVariable) prepared.onlyVariable = steps[first].number;
  if (prepared.stepCount == 2 && steps[first].op == PreparedOp::ReadVariable &&
      steps[first + 1].op >= PreparedOp::AddConstant) {
    prepared.pairVariable = steps[first].number;
    prepared.pairOp = static_cast<PreparedOp>(static_cast<int>(steps[first + 1].op) - kConstantOffset);
    prepared.pairConstant = steps[first + 1].value;
  }
  out = prepared;
  return true;
}

namespace {

// Runs the steps; false when a variable cannot be read as a number.
bool runSteps(Runtime& rt, const PreparedExpression& expression, int64_t& result, int64_t& lastElement) {
  // Reading a variable never changes the table, so its size holds for the run.
  const ScriptVariable* const variables = rt.script.variables.table.data();
  const size_t variableCount = rt.script.variables.table.size();
  // The top entry lives in `top`; entry i below it in below[i + 1], so that a push
  // onto an empty stack may park the unused `top` in below[0].
  int64_t below[kPreparedStackSize + 1];
  int64_t top = 0;
  int depth = 0;
  auto push = [&](int64_t value) {
    below[depth++] = top;
    top = value;
  };
  auto pop = [&] { return below[--depth]; };

  for (const PreparedStep *step = expression.steps, *end = step + expression.stepCount; step != end; ++step) {
    switch (step->op) {
      case PreparedOp::Constant:
        push(step->value);
        break;
      case PreparedOp::ReadVariable: {
        // The common case inline: an integer scalar.
        if (step->number < variableCount) {
          const ScriptVariable& variable = variables[step->number];
          if (variable.type == kVariableInteger && variable.elementCount > 0) {
            push(variable.integers[0]);
            break;
          }
        }
        int64_t value = 0;
        if (!readNumber(rt, step->number, 0, step->readSystem, value)) return false;
        push(value);
        break;
      }
      case PreparedOp::ReadSystemVariable: {
        if (step->readSystem && step->number < variableCount && variables[step->number].type == kVariableInteger) {
          push(step->readSystem(rt, 0));
          break;
        }
        int64_t value = 0;
        if (!readNumber(rt, step->number, 0, step->readSystem, value)) return false;
        push(value);
        break;
      }
      case PreparedOp::Placeholder:
        push(0);
        break;
      case PreparedOp::ReadElement: {
        // Subscript j must lie in 0 .. size(j) - 1 (one unsigned comparison, as the
        // general evaluator makes it); the element is sum s(j) * product of the
        // later sizes.
        const int count = static_cast<int>(step->value);
        const ScriptVariable* variable = step->number < variableCount ? &variables[step->number] : nullptr;
        uint64_t index = 0;
        for (int j = 0; j < count; ++j) {
          const int entry = depth - count + j;
          const uint64_t subscript = static_cast<uint64_t>(entry == depth - 1 ? top : below[entry + 1]);
          const int64_t size = (variable && j < kMaxDimensionCount) ? variable->dimensions[j] : 0;
          if (subscript > static_cast<uint64_t>(size - 1)) return false;  // the general run reports it
          index = index * static_cast<uint64_t>(size) + subscript;
        }
        int64_t value = 0;
        if (!readNumber(rt, step->number, static_cast<int64_t>(index), step->readSystem, value)) return false;
        lastElement = static_cast<int64_t>(index);
        depth -= count + 1;  // the subscripts and the placeholder
        top = below[depth];
        push(value);
        break;
      }
      case PreparedOp::Negate: top = wrapSubtract(0, top); break;
      case PreparedOp::Add: top = wrapAdd(pop(), top); break;
      case PreparedOp::Subtract: top = wrapSubtract(pop(), top); break;
      case PreparedOp::Multiply: top = wrapMultiply(pop(), top); break;
      case PreparedOp::AddConstant: top = wrapAdd(top, step->value); break;
      case PreparedOp::SubtractConstant: top = wrapSubtract(top, step->value); break;
      case PreparedOp::MultiplyConstant: top = wrapMultiply(top, step->value); break;
      case PreparedOp::RemainderConstant: top = remainderOrZero(top, step->value); break;
      case PreparedOp::EqualConstant: top = top == step->value; break;
      case PreparedOp::NotEqualConstant: top = top != step->value; break;
      case PreparedOp::LessConstant: top = top < step->value; break;
      case PreparedOp::GreaterConstant: top = top > step->value; break;
      case PreparedOp::LessEqualConstant: top = top <= step->value; break;
      case PreparedOp::GreaterEqualConstant: top = top >= step->value; break;
      default:
        if (step->op >= PreparedOp::AddConstant) {
          top = applyPreparedOperation(static_cast<PreparedOp>(static_cast<int>(step->op) - kConstantOffset), top, step->value);
        } else {
          const int64_t left = pop();
          top = applyPreparedOperation(step->op, left, top);
        }
        break;
    }
  }
  result = depth == 0 ? 0 : depth == 1 ? top : below[1];
  return true;
}

}  // namespace

bool runPreparedExpression(Runtime& rt, const PreparedExpression& expression, int64_t& result) {
  EvaluatorState& ev = rt.script.evaluator;
  if (runPreparedPair(ev, rt.script.variables.table, expression, result)) return true;
  if (ev.loadMode || ev.referenceOnly) return false;
  int64_t lastElement = 0;
  if (!runSteps(rt, expression, result, lastElement)) return false;
  leavePreparedResult(ev, expression, result);
  if (expression.lastIsElement) ev.lastReference.element = lastElement;
  return true;
}

}  // namespace tamsel
