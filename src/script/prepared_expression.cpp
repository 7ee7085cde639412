#include "script/prepared_expression.h"

#include <cstring>

#include "app/runtime.h"
#include "script/evaluator_arithmetic.h"
#include "script/evaluator_text.h"
#include "script/expression_operands.h"
#include "script/prepared_chain.h"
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

PreparedOp withConstantOperand(PreparedOp op) {
  return static_cast<PreparedOp>(static_cast<int>(op) + kPreparedBinaryCount);
}

PreparedOp withVariableOperand(PreparedOp op) {
  return static_cast<PreparedOp>(static_cast<int>(op) + 2 * kPreparedBinaryCount);
}

// The operation that gives the same result with its operands swapped, or false.
bool swappedOperation(PreparedOp op, PreparedOp& swapped) {
  switch (op) {
    case PreparedOp::Less: swapped = PreparedOp::Greater; return true;
    case PreparedOp::Greater: swapped = PreparedOp::Less; return true;
    case PreparedOp::LessEqual: swapped = PreparedOp::GreaterEqual; return true;
    case PreparedOp::GreaterEqual: swapped = PreparedOp::LessEqual; return true;
    case PreparedOp::Subtract:
    case PreparedOp::Divide:
    case PreparedOp::Remainder: return false;
    default: swapped = op; return true;
  }
}

bool isFoldableLeaf(const PreparedStep& step) {
  return step.op == PreparedOp::Constant || step.op == PreparedOp::ReadVariable;
}

// A leaf step folded into the operation that takes it: its constant, or its variable.
void foldLeaf(PreparedStep& operation, const PreparedStep& leaf) {
  if (leaf.op == PreparedOp::Constant) {
    operation.op = withConstantOperand(operation.op);
    operation.value = leaf.value;
    // The divisors that need a rule of their own get the operation they amount to.
    const bool dividing = operation.op == PreparedOp::DivideConstant || operation.op == PreparedOp::RemainderConstant;
    if (dividing && (leaf.value == 0 || leaf.value == -1)) {
      if (operation.op == PreparedOp::DivideConstant && leaf.value == -1) {
        operation.op = PreparedOp::Negate;
      } else {
        operation.op = PreparedOp::MultiplyConstant;  // the result is 0
        operation.value = 0;
      }
    }
  } else {
    operation.op = withVariableOperand(operation.op);
    operation.number = leaf.number;
  }
}

// Lets a binary operation take a leaf operand (a constant or a scalar variable)
// itself. The right one is taken as it stands; the left one when the operation
// can swap its operands, a subtraction by adding to the negated right operand.
// Constants go first, so that `1 + x` keeps the variable-with-constant shape.
// Steps from `leftStart` to `rightStart` compute the left operand, the rest the
// right one (counted from `first`). Reading has no side effects, so reading the
// left operand after the right one changes nothing.
void takeLeafOperand(std::vector<PreparedStep>& steps, size_t first, size_t leftStart, size_t rightStart,
                     bool leftMayMove, PreparedStep& operation) {
  const PreparedStep right = steps.back();
  const PreparedStep left = steps[first + leftStart];
  const bool leftIsLeaf = leftMayMove && rightStart == leftStart + 1 && isFoldableLeaf(left);
  PreparedOp swapped = operation.op;
  const bool swappable = swappedOperation(operation.op, swapped);
  const bool negates = operation.op == PreparedOp::Subtract;
  auto takeRight = [&] {
    steps.pop_back();
    foldLeaf(operation, right);
  };
  auto takeLeft = [&] {
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first + leftStart));
    if (negates) {
      PreparedStep negate;
      negate.op = PreparedOp::Negate;
      steps.push_back(negate);
      operation.op = PreparedOp::Add;
    } else {
      operation.op = swapped;
    }
    foldLeaf(operation, left);
  };
  if (right.op == PreparedOp::Constant) {
    takeRight();
  } else if (leftIsLeaf && left.op == PreparedOp::Constant && swappable) {
    takeLeft();
  } else if (right.op == PreparedOp::ReadVariable) {
    takeRight();
  } else if (leftIsLeaf && (swappable || negates)) {
    takeLeft();
  }
}

bool isLeaf(PreparedOp op) { return op <= PreparedOp::ReadCallSlot; }

// One instruction of expression code.
struct Instruction {
  uint8_t opcode = 0;
  const uint8_t* operand = nullptr;
  uint32_t length = 0;
};

// The instruction at `pc`, or false when it runs past the code.
bool instructionAt(const uint8_t* code, uint32_t length, uint32_t pc, Instruction& out) {
  if (pc >= length || length - pc < 3) return false;
  out.opcode = code[pc];
  out.length = static_cast<uint32_t>(code[pc + 1] | (code[pc + 2] << 8));
  if (length - pc - 3 < out.length) return false;
  out.operand = code + pc + 3;
  return true;
}

// A user variable read and a text literal, in either order, compared by "=" or "!"
// at `pc`: the CompareText step they amount to, the variable's sigil kind and the
// code they take. The literal is decoded into `texts`.
bool matchTextComparison(const uint8_t* code, uint32_t length, uint32_t pc, PreparedTexts& texts, PreparedStep& step,
                         uint8_t& sigil, uint32_t& end) {
  Instruction first, second, compare;
  if (!instructionAt(code, length, pc, first)) return false;
  const uint32_t secondAt = pc + 3 + first.length;
  if (!instructionAt(code, length, secondAt, second)) return false;
  const uint32_t compareAt = secondAt + 3 + second.length;
  if (!instructionAt(code, length, compareAt, compare)) return false;
  if (compare.opcode != '=' && compare.opcode != '!') return false;
  const Instruction* read = first.opcode == 'H' ? &first : second.opcode == 'H' ? &second : nullptr;
  const Instruction* literal = first.opcode == 'M' ? &first : second.opcode == 'M' ? &second : nullptr;
  if (!read || !literal || read->length < 3) return false;
  const uint32_t number = static_cast<uint32_t>(read->operand[1] | (read->operand[2] << 8));
  if (number < kFirstUserVariable) return false;
  char decoded[kTextBufferSize];
  const int32_t decodedLength = decodeTextLiteral(literal->operand, literal->length, decoded);
  if (decodedLength < 0) return false;
  texts.emplace_back(decoded, static_cast<size_t>(decodedLength));
  step.op = PreparedOp::CompareText;
  step.number = number;
  step.value = compare.opcode == '=' ? 1 : 0;
  step.text = &texts.back();
  sigil = sigilKind(read->operand[0]);
  end = compareAt + 3 + compare.length;
  return true;
}

bool isChain(const PreparedStep* steps, uint16_t count) {
  if (count == 0 || !isLeaf(steps[0].op)) return false;
  for (uint16_t i = 1; i < count; ++i) {
    const PreparedOp op = steps[i].op;
    if (op != PreparedOp::Negate && op != PreparedOp::ReadElementAt && op < PreparedOp::AddConstant) return false;
  }
  return true;
}

}  // namespace

bool prepareExpression(const uint8_t* code, uint32_t length, std::vector<PreparedStep>& steps, PreparedTexts& texts,
                       PreparedExpression& out) {
  const size_t first = steps.size();
  auto giveUp = [&] {
    steps.resize(first);
    return false;
  };
  PreparedExpression prepared;
  prepared.firstStep = static_cast<uint32_t>(first);
  Instruction only;
  if (instructionAt(code, length, 0, only) && only.opcode == 'M' && 3 + only.length == length) {
    char decoded[kTextBufferSize];
    const int32_t decodedLength = decodeTextLiteral(only.operand, only.length, decoded);
    if (decodedLength < 0) return false;
    texts.emplace_back(decoded, static_cast<size_t>(decodedLength));
    prepared.onlyText = &texts.back();
    prepared.finalDepth = 1;
    out = prepared;
    return true;
  }
  int depth = 0;
  // Array references open at this point: where each one's placeholder stands.
  struct OpenArray {
    int placeholder;
    uint32_t number;
    uint8_t sigil;
  };
  OpenArray open[kMaxPreparedArrayNesting];
  int openCount = 0;
  // For each stack entry, the step (counted from `first`) its computation starts at.
  size_t startOf[kPreparedStackSize + 1];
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
    uint8_t textSigil = 0;
    uint32_t textEnd = 0;
    if ((opcode == 'H' || opcode == 'M') &&
        matchTextComparison(code, length, pc - 3 - operandLength, texts, step, textSigil, textEnd)) {
      prepared.lastReference.number = step.number;
      prepared.lastReference.sigil = textSigil;
      prepared.lastReference.element = 0;
      prepared.lastIsElement = false;
      pc = textEnd;
    } else switch (opcode) {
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
        // A parameter or result with a constant slot number is read as a leaf.
        const size_t last = steps.size() - 1;
        if ((array.number == kIntegerParameterVariable || array.number == kIntegerResultVariable) &&
            subscripts == 1 && steps.size() - first >= 2 && steps[last].op == PreparedOp::Constant &&
            startOf[depth - 1] == last - first && steps[last - 1].op == PreparedOp::Placeholder) {
          step.op = PreparedOp::ReadCallSlot;
          step.number = array.number;
          step.value = steps[last].value;
          steps.resize(last - 1);
          depth -= 2;
          prepared.lastReference.number = array.number;
          prepared.lastReference.sigil = array.sigil;
          prepared.lastReference.element = step.value;
          prepared.lastIsElement = false;
          break;
        }
        step.number = array.number;
        if (array.number < kFirstUserVariable) step.readSystem = systemVariable(array.number).integer;
        // The placeholder may go only when it is untouched and the subscript's
        // steps follow it: code that consumed it keeps the general form.
        const size_t placeholder = first + startOf[array.placeholder];
        if (subscripts == 1 && startOf[array.placeholder + 1] == startOf[array.placeholder] + 1 &&
            placeholder < steps.size() && steps[placeholder].op == PreparedOp::Placeholder) {
          // One subscript needs no placeholder: the element takes the subscript's
          // place, and a subscript that is a chain stays one.
          steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(placeholder));
          step.op = PreparedOp::ReadElementAt;
        } else {
          step.op = PreparedOp::ReadElement;
          step.value = subscripts;
        }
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
          step.op = number >= kFirstUserVariable       ? PreparedOp::ReadVariable
                    : number == kLoopCounterVariable ? PreparedOp::ReadLoopCounter
                                                      : PreparedOp::ReadSystemVariable;
          step.number = number;
          if (number < kFirstUserVariable) step.readSystem = systemVariable(number).integer;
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

    const bool pushes = isLeaf(step.op) || step.op == PreparedOp::Placeholder;
    if (pushes) {
      if (depth >= kPreparedStackSize) return giveUp();
      startOf[depth++] = steps.size() - first;
    } else if (step.op == PreparedOp::ReadElement) {
      depth -= static_cast<int>(step.value);  // the subscripts go; the placeholder becomes the element
    } else if (step.op == PreparedOp::ReadElementAt) {
      --depth;  // the placeholder is gone; the subscript becomes the element
    } else if (step.op != PreparedOp::Negate) {
      --depth;
      // The left operand may move only when no open array stands on it.
      const bool leftMayMove = openCount == 0 || open[openCount - 1].placeholder < depth - 1;
      takeLeafOperand(steps, first, startOf[depth - 1], startOf[depth], leftMayMove, step);
    }
    if (steps.size() - first >= kMaxPreparedSteps) return giveUp();
    steps.push_back(step);
  }
  if (openCount != 0) return giveUp();
  prepared.stepCount = static_cast<uint16_t>(steps.size() - first);
  prepared.finalDepth = static_cast<uint8_t>(depth);
  prepared.isChain = isChain(steps.data() + first, prepared.stepCount);
  if (prepared.stepCount == 1 && steps[first].op == PreparedOp::ReadVariable) prepared.onlyVariable = steps[first].number;
  if (prepared.stepCount == 2 && steps[first].op == PreparedOp::ReadVariable &&
      steps[first + 1].op >= PreparedOp::AddConstant && steps[first + 1].op < PreparedOp::AddVariable) {
    prepared.pairVariable = steps[first].number;
    prepared.pairOp = plainOperation(steps[first + 1].op);
    prepared.pairConstant = steps[first + 1].value;
  }
  out = prepared;
  return true;
}

bool readPreparedNumber(Runtime& rt, uint32_t number, int64_t element, PreparedSystemRead readSystem, int64_t& value) {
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

namespace {

// Runs a chain in full, reading any variable as the general evaluator would.
bool runPreparedChain(Runtime& rt, const PreparedExpression& expression, int64_t& result, int64_t& lastElement) {
  const PreparedVariables variables(rt);
  auto readScalar = [&](uint32_t number, int64_t& operand) {
    return readPreparedScalar(rt, variables, number, operand);
  };
  auto readElementAt = [&](const PreparedStep& step, int64_t& value) {
    lastElement = value;
    return readPreparedElementAt(rt, variables, step, value);
  };
  int64_t value = 0;
  if (!readPreparedLeaf(rt, variables, expression.steps[0], value)) return false;
  if (!applyFoldedSteps(expression.steps + 1, expression.steps + expression.stepCount, value, readScalar,
                        readElementAt)) {
    return false;
  }
  result = value;
  return true;
}

// Runs the steps of any prepared expression; false when it gave up.
bool runPreparedSteps(Runtime& rt, const PreparedExpression& expression, int64_t& result, int64_t& lastElement) {
  const PreparedVariables variables(rt);
  auto readScalar = [&](uint32_t number, int64_t& value) { return readPreparedScalar(rt, variables, number, value); };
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

  // Each step jumps straight to the code of the next one (threaded code): no
  // loop test and no range check per step, and one indirect branch per kind of
  // step for the predictor. Entries in PreparedOp order.
  static const void* const kStepCode[] = {
      &&leaf, &&leaf, &&leaf, &&leaf, &&leaf, &&leaf, &&placeholder, &&readElement, &&readElementAt, &&negate,
      // operands on the stack
      &&add, &&subtract, &&multiply, &&binary, &&binary, &&binary, &&binary, &&binary, &&binary, &&binary, &&binary,
      &&binary, &&binary, &&binary, &&binary, &&binary,
      // a constant or variable right operand
      &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded,
      &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded,
      &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded, &&folded};
  static_assert(sizeof kStepCode / sizeof kStepCode[0] == static_cast<size_t>(PreparedOp::BitXorVariable) + 1);
  static_assert(static_cast<int>(PreparedOp::Placeholder) == 6 && static_cast<int>(PreparedOp::ReadElement) == 7 &&
                    static_cast<int>(PreparedOp::ReadElementAt) == 8 && static_cast<int>(PreparedOp::Negate) == 9 &&
                    static_cast<int>(PreparedOp::Add) == 10 && static_cast<int>(PreparedOp::Subtract) == 11 &&
                    static_cast<int>(PreparedOp::Multiply) == 12 && static_cast<int>(PreparedOp::BitXor) == 25 &&
                    static_cast<int>(PreparedOp::AddConstant) == 26,
                "the step table's groups follow PreparedOp's order");

  const PreparedStep* step = expression.steps;
  const PreparedStep* const end = step + expression.stepCount;
  int64_t operand = 0;
#define TAMSEL_NEXT_STEP                                   \
  if (++step == end) goto done;                            \
  goto* kStepCode[static_cast<size_t>(step->op)]
  if (step == end) goto done;
  goto* kStepCode[static_cast<size_t>(step->op)];

leaf:
  if (!readPreparedLeaf(rt, variables, *step, operand)) return false;
  push(operand);
  TAMSEL_NEXT_STEP;
placeholder:
  push(0);
  TAMSEL_NEXT_STEP;
readElement: {
  // Subscript j must lie in 0 .. size(j) - 1 (one unsigned comparison, as the
  // general evaluator makes it); the element is sum s(j) * product of the later
  // sizes.
  const int count = static_cast<int>(step->value);
  const ScriptVariable* variable = variables.record(step->number);
  uint64_t index = 0;
  for (int j = 0; j < count; ++j) {
    const int entry = depth - count + j;
    const int64_t subscript = entry == depth - 1 ? top : below[entry + 1];
    if (!subscriptInside(variable, j, subscript)) return false;  // the general run reports it
    index = index * static_cast<uint64_t>(dimensionSize(variable, j)) + static_cast<uint64_t>(subscript);
  }
  if (!readPreparedElement(rt, variable, *step, index, operand)) return false;
  lastElement = static_cast<int64_t>(index);
  depth -= count + 1;  // the subscripts and the placeholder
  top = below[depth];
  push(operand);
  TAMSEL_NEXT_STEP;
}
readElementAt:
  lastElement = top;
  if (!readPreparedElementAt(rt, variables, *step, top)) return false;
  TAMSEL_NEXT_STEP;
negate:
  top = wrapSubtract(0, top);
  TAMSEL_NEXT_STEP;
add:
  top = wrapAdd(pop(), top);
  TAMSEL_NEXT_STEP;
subtract:
  top = wrapSubtract(pop(), top);
  TAMSEL_NEXT_STEP;
multiply:
  top = wrapMultiply(pop(), top);
  TAMSEL_NEXT_STEP;
binary:
  operand = pop();
  top = applyPreparedOperation(step->op, operand, top);
  TAMSEL_NEXT_STEP;
folded:
  if (!applyFoldedStep(*step, top, readScalar, [](const PreparedStep&, int64_t&) { return false; })) return false;
  TAMSEL_NEXT_STEP;
#undef TAMSEL_NEXT_STEP

done:
  result = depth == 0 ? 0 : depth == 1 ? top : below[1];
  return true;
}

}  // namespace

bool runPreparedExpression(Runtime& rt, const PreparedExpression& expression, int64_t& result) {
  EvaluatorState& ev = rt.script.evaluator;
  if (runPreparedPair(ev, rt.script.variables.table, expression, result)) return true;
  if (ev.loadMode || ev.referenceOnly || expression.onlyText) return false;
  int64_t lastElement = 0;
  const bool ran = expression.isChain ? runPreparedChain(rt, expression, result, lastElement)
                                      : runPreparedSteps(rt, expression, result, lastElement);
  if (!ran) return false;
  leavePreparedResult(ev, expression, result);
  if (expression.lastIsElement) ev.lastReference.element = lastElement;
  return true;
}

}  // namespace tamsel
