#include "commands/variable_commands.h"

#include <cstdint>
#include <new>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "resource/error_report.h"
#include "script/compiled_format.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/executor.h"
#include "script/prepared_chain.h"
#include "script/system_variables.h"
#include "script/variable_store.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {


// The descriptor of the running command's n-th argument record, or -1.
int descriptorAtPosition(const Runtime& rt, int position) {
  const ArgumentTable& table = rt.commands.arguments;
  return position <= table.count ? table.positions[position].descriptor : -1;
}

// Evaluates an argument for the variable element it names, with the entry its
// value type selects, and returns that element.
VariableRef evaluateForReference(Runtime& rt, int descriptor) {
  const ArgumentPosition* position = argumentAt(rt, descriptor);
  if (!position) return {};
  const uint8_t type = position->valueType;
  if (type == kValueString || type == kValueStringReal) {
    evaluateArgumentText(rt, descriptor);
  } else if (type == kValueReal || type > kValueStringReal) {
    evaluateArgumentReal(rt, descriptor);
  } else {
    evaluateArgumentInteger(rt, descriptor);
  }
  return argumentReference(rt, descriptor);
}

// --- definitions ------------------------------------------------------------------

int defineVariable(Runtime& rt, int id, uint8_t type) {
  if (readArgumentRecords(rt, id) != 0) return -1;
  const int variableArgument = descriptorAtPosition(rt, 1);
  if (variableArgument < 0) return 0;
  int64_t sizes[kMaxDimensionCount] = {};
  const int count = evaluateArgumentReference(rt, variableArgument, sizes, kMaxDimensionCount);
  if (count < 0 || rt.app.stop) return -1;
  const uint32_t number = argumentReference(rt, variableArgument).number;
  // The record is taken again after the initial value is evaluated: nothing may
  // hold it across an evaluation.
  auto setDimensions = [&] {
    ScriptVariable* variable = findVariable(rt, number);
    if (!variable) return;
    // Subscripts past the eighth have no place in the record and are ignored.
    variable->dimensionCount = static_cast<uint8_t>(count < kMaxDimensionCount ? count : kMaxDimensionCount);
    for (int d = 0; d < kMaxDimensionCount; ++d) {
      const int64_t size = d < variable->dimensionCount ? sizes[d] : 0;
      // A size beyond 32 bits is as wrong as one below 1, and is refused as such.
      variable->dimensions[d] = size > INT32_MAX ? -1 : static_cast<int32_t>(size);
    }
  };

  const int valueArgument = descriptorAtPosition(rt, 2);
  int result = -1;
  switch (type) {
    case kVariableInteger: {
      const int64_t value = valueArgument < 0 ? 0 : evaluateArgumentInteger(rt, valueArgument);
      if (rt.app.stop) return -1;
      setDimensions();
      result = defineInteger(rt, number, value);
      break;
    }
    case kVariableReal: {
      const double value = valueArgument < 0 ? 0.0 : evaluateArgumentReal(rt, valueArgument);
      if (rt.app.stop) return -1;
      setDimensions();
      result = defineReal(rt, number, value);
      break;
    }
    default: {
      const std::string_view value = valueArgument < 0 ? std::string_view() : evaluateArgumentText(rt, valueArgument);
      if (rt.app.stop) return -1;
      setDimensions();
      result = defineString(rt, number, value);
      break;
    }
  }
  return result == 0 && !rt.app.stop ? 0 : -1;
}

// --- assignment ---------------------------------------------------------------------

int assignSystemVariable(Runtime& rt, const VariableRef& target, int valueArgument) {
  const ScriptVariable* variable = findVariable(rt, target.number);
  int stored = -1;
  if (variable && variable->type == kVariableString) {
    const std::string text(evaluateArgumentText(rt, valueArgument));
    if (rt.app.stop) return -1;
    stored = storeSystemText(rt, target.number, target.element, text);
  } else {
    const int64_t value = evaluateArgumentInteger(rt, valueArgument);
    if (rt.app.stop) return -1;
    stored = storeSystemInteger(rt, target.number, target.element, value);
  }
  if (stored == 0) return 0;
  reportAt(rt, kReadOnlySystemVariableCode, true);
  return -1;
}

int assignText(Runtime& rt, const VariableRef& target, uint8_t op, int valueArgument) {
  if (op > 1) {
    reportAt(rt, kWrongKindCode, true);
    return -1;
  }
  const std::string_view value = evaluateArgumentText(rt, valueArgument);
  if (rt.app.stop) return -1;
  if (op == 0) {
    storeString(rt, target.number, target.element, value);
  } else {
    std::string joined = readString(rt, target.number, target.element);
    joined.append(value);
    storeString(rt, target.number, target.element, joined);
  }
  return rt.app.stop ? -1 : 0;
}

// --- inspection ---------------------------------------------------------------------

int64_t characterCount(std::string_view text) {
  int64_t count = 0;
  for (size_t i = 0; i < text.size(); i += sjisCharLength(text, i)) ++count;
  return count;
}

// The first element from `start` on whose value equals the search value of the
// variable's type, or -1.
int64_t findElement(Runtime& rt, uint32_t number, int64_t start) {
  const ScriptVariable* found = findVariable(rt, number);
  if (!found) return -1;
  const uint8_t type = found->type;
  const int64_t count = found->elementCount;
  const int64_t integer = argumentInteger(rt, 15);
  const double real = type == kVariableReal ? evaluateArgumentReal(rt, 16) : 0.0;
  const std::string wanted(argumentText(rt, 17));
  if (rt.app.stop) return -1;
  const ScriptVariable* variable = findVariable(rt, number);
  const bool stored = number >= kFirstUserVariable && variable;
  for (int64_t e = start < 0 ? 0 : start; e < count; ++e) {
    bool equal = false;
    switch (type) {
      case kVariableInteger:
        equal = (stored ? variable->integers[e] : readInteger(rt, number, e)) == integer;
        break;
      case kVariableReal:
        equal = (stored ? variable->reals[e] : readReal(rt, number, e)) == real;
        break;
      case kVariableString:
        equal = stored ? variable->strings[e] == wanted : readString(rt, number, e) == wanted;
        break;
      default:
        return -1;
    }
    if (equal) return e;
  }
  return -1;
}

}  // namespace

int commandIntDef(Runtime& rt) { return defineVariable(rt, kCommandIntDef, kVariableInteger); }
int commandRealDef(Runtime& rt) { return defineVariable(rt, kCommandRealDef, kVariableReal); }
int commandStrDef(Runtime& rt) { return defineVariable(rt, kCommandStrDef, kVariableString); }

namespace {

// True when LET's descriptor is raw in the loaded command definitions.
bool letDescriptorIsRaw(const Runtime& rt, uint8_t descriptor) {
  return descriptor < 64 && (rt.commands.letRawDescriptors >> descriptor & 1) != 0;
}

// The assignment operator that `x = x op e` amounts to when the chain's last step
// applies op with the target x, op being commutative; 0 for none.
uint8_t compoundOperatorOf(PreparedOp lastStep) {
  switch (lastStep) {
    case PreparedOp::AddVariable: return 1;
    case PreparedOp::MultiplyVariable: return 3;
    case PreparedOp::BitAndVariable: return 6;
    case PreparedOp::BitOrVariable: return 7;
    case PreparedOp::BitXorVariable: return 8;
    default: return 0;
  }
}

// The steps and operator a chain assignment's quick path runs: `x = e + x` (the
// form `x = x + e` is prepared in) as `x += e`, which saves reading x.
void chooseChainAssignment(const PreparedExpression& value, InstanceOperands& operands) {
  operands.chainSteps = value.steps;
  operands.chainStepCount = value.stepCount;
  operands.chainOperator = operands.assignOperator;
  const PreparedStep& last = value.steps[value.stepCount - 1];
  const uint8_t compound = compoundOperatorOf(last.op);
  if (operands.assignOperator == 0 && value.stepCount >= 2 && compound != 0 && last.number == operands.variable) {
    --operands.chainStepCount;
    operands.chainOperator = compound;
  }
}

// The most common assignment, an integer expression into a scalar integer
// variable, straight from the prepared forms of the two records. It does what
// commandLet does, without decoding the argument table: the target is a plain
// read (evaluating it has no effect), the command's two descriptors are raw
// (readArguments would evaluate nothing) and distinct. The variable's type is
// known only when the command runs; anything but an integer, and a value the
// prepared form gives up on, goes the general way.
// Never inlined into one another: the quick shapes must not take on the
// registers the full path saves.
template <PreparedShape kShape>
[[gnu::noinline]] int letIntoIntegerScalar(Runtime& rt) {
  const ExecutorState& ex = rt.script.executor;
  const InstanceOperands& operands = ex.currentTask->body.instanceOperands[ex.currentCommand];
  auto& table = rt.script.variables.table;
  ScriptVariable* const variable = recordIn(table.data(), table.data() + table.size(), operands.variable);
  if (variable && variable->type == kVariableInteger) {
    int64_t result = 0;
    uint8_t op = operands.assignOperator;
    bool known = false;
    if constexpr (kShape == PreparedShape::Chain) {
      known = quickChainValue(rt, operands.chainSteps, operands.chainStepCount, result);
      op = operands.chainOperator;
    } else {
      known = preparedValue<kShape>(rt, *operands.expression, result);
    }
    if (known) {
      // An element outside the variable (it has none) changes nothing.
      if (variable->elementCount <= 0) return 0;
      if (op == 0) {
        variable->integers[0] = result;
      } else {
        applyIntegerOperator(variable->integers[0], op, result);
      }
      return 0;
    }
  }
  if constexpr (kShape != PreparedShape::Steps) return letIntoIntegerScalar<PreparedShape::Steps>(rt);
  return commandLet(rt);
}

// A text scalar's text when the evaluator can push it (it reports a longer one);
// null for anything else.
std::string* pushableText(ScriptVariable* variable) {
  if (!variable || variable->type != kVariableString || variable->elementCount <= 0) return nullptr;
  std::string& text = variable->strings[0];
  return text.size() <= static_cast<size_t>(kMaxTextLength) ? &text : nullptr;
}

// A literal or a scalar text variable assigned or appended to a scalar text
// variable, without copying either through the evaluator: what commandLet does
// with the command's two raw descriptors, whose evaluations only read. The store
// keeps what assignText stores, however long; the text grows in place and keeps
// its buffer when it shrinks. Anything else goes the general way, which reports
// what there is to report.
[[gnu::noinline]] int letTextIntoScalar(Runtime& rt) {
  const ExecutorState& ex = rt.script.executor;
  const InstanceOperands& operands = ex.currentTask->body.instanceOperands[ex.currentCommand];
  auto& table = rt.script.variables.table;
  ScriptVariable* const first = table.data();
  ScriptVariable* const end = first + table.size();
  std::string* const target = pushableText(recordIn(first, end, operands.variable));
  const std::string* source = operands.text;
  if (!source) source = pushableText(recordIn(first, end, operands.textSource));
  if (!target || !source) {
    if (operands.expression) return letIntoIntegerScalar<PreparedShape::Steps>(rt);
    return commandLet(rt);
  }
  try {
    if (operands.assignOperator == 0) {
      *target = *source;
    } else {
      target->append(*source);
    }
  } catch (const std::bad_alloc&) {
    reportOutOfMemory(rt);
    return -1;
  }
  return 0;
}

}  // namespace

CommandHandler letHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands) {
  if (body.argumentCounts[index] != 2) return nullptr;
  const PreparedExpression* target = preparedExpressionOf(body, index, 1);
  const PreparedExpression* value = preparedExpressionOf(body, index, 2);
  if (!target || !value || target->onlyVariable == 0) return nullptr;
  const uint8_t* targetRecord = body.argumentRecords[index];
  const uint8_t* valueRecord = targetRecord + kArgumentRecordSize;
  const uint8_t targetType = recordValueType(targetRecord);
  if (targetType < kValueInteger || targetType > kValueStringReal) return nullptr;
  const uint8_t targetDescriptor = recordDescriptor(targetRecord);
  const uint8_t valueDescriptor = recordDescriptor(valueRecord);
  if (targetDescriptor == valueDescriptor || !letDescriptorIsRaw(rt, targetDescriptor) ||
      !letDescriptorIsRaw(rt, valueDescriptor)) {
    return nullptr;
  }
  operands.variable = target->onlyVariable;
  const uint8_t valueType = recordValueType(valueRecord);
  const bool textValue = valueType == kValueString || valueType == kValueStringReal;
  if (value->onlyText || (value->onlyVariable != 0 && textValue)) {
    // Texts take "=" and "+=" only; the general handler reports the others.
    const uint8_t op = recordAssignOperator(targetRecord);
    if (op > 1 || valueType < kValueInteger || valueType > kValueStringReal) return nullptr;
    operands.assignOperator = op;
    operands.text = value->onlyText;
    operands.textSource = value->onlyVariable;
    // A variable's value is read as a number when the target turns out to be one.
    if (!value->onlyText) operands.expression = value;
    return letTextIntoScalar;
  }
  if (!selectsIntegerArithmetic(valueType)) return nullptr;
  operands.expression = value;
  // Operators 9..17 act on an integer variable as 0..8; higher ones change nothing.
  const uint8_t op = recordAssignOperator(targetRecord);
  operands.assignOperator = op < kAssignmentOperatorCount ? op % kRealAssignmentBase : kAssignmentOperatorCount;
  switch (preparedShapeOf(*value)) {
    case PreparedShape::Pair: return letIntoIntegerScalar<PreparedShape::Pair>;
    case PreparedShape::Chain: chooseChainAssignment(*value, operands); return letIntoIntegerScalar<PreparedShape::Chain>;
    default: return letIntoIntegerScalar<PreparedShape::Steps>;
  }
}

int commandLet(Runtime& rt) {
  if (readArguments(rt, kCommandLet) != 0) return -1;
  const int targetArgument = descriptorAtPosition(rt, 1);
  const int valueArgument = descriptorAtPosition(rt, 2);
  if (targetArgument < 0 || valueArgument < 0) return 0;
  const uint8_t op = argumentOperator(rt, targetArgument);
  const VariableRef target = evaluateForReference(rt, targetArgument);
  if (rt.app.stop) return -1;
  if (target.number < kFirstUserVariable) return assignSystemVariable(rt, target, valueArgument);

  const ScriptVariable* variable = findVariable(rt, target.number);
  if (!variable) return -1;
  // Operators are written 0..8 for either kind of number; the real half of the
  // table starts at 9.
  const uint8_t kindless = op % kRealAssignmentBase;
  switch (variable->type) {
    case kVariableInteger: {
      AssignmentValue value;
      value.integer = evaluateArgumentInteger(rt, valueArgument);
      if (rt.app.stop) return -1;
      if (op < kAssignmentOperatorCount) applyAssignment(rt, kindless, target.number, target.element, value);
      return 0;
    }
    case kVariableReal: {
      AssignmentValue value;
      value.real = evaluateArgumentReal(rt, valueArgument);
      if (rt.app.stop) return -1;
      if (op < kAssignmentOperatorCount) {
        applyAssignment(rt, kRealAssignmentBase + kindless, target.number, target.element, value);
      }
      return 0;
    }
    case kVariableString:
      return assignText(rt, target, op, valueArgument);
    default:
      return 0;
  }
}

int commandVarGet(Runtime& rt) {
  if (readArguments(rt, kCommandVarGet) != 0) return -1;
  if (!hasArgument(rt, 0)) return 0;
  const VariableRef result = argumentReference(rt, 1);
  const VariableRef inspected = evaluateForReference(rt, 0);
  if (rt.app.stop) return -1;
  const ScriptVariable* variable = findVariable(rt, inspected.number);
  if (!variable) return 0;
  const bool hasResult = hasArgument(rt, 1);
  auto answer = [&](int64_t value) {
    if (hasResult) storeResultInteger(rt, result, value);
    return rt.app.stop ? -1 : 0;
  };

  if (hasArgument(rt, 2)) return answer(variable->type);
  if (hasArgument(rt, 3)) {
    const std::string text = readString(rt, inspected.number, inspected.element);
    if (text.empty()) {
      reportAt(rt, kEmptyTextCode, true, commandName(rt, kCommandVarGet), descriptorName(rt, kCommandVarGet, 3));
      return -1;
    }
    return answer(sjisCharLength(text, 0) == 2 ? 2 : 1);
  }
  if (hasArgument(rt, 4)) return answer(variable->dimensionCount);
  for (int d = 0; d < kMaxDimensionCount; ++d) {
    if (hasArgument(rt, 5 + d)) return answer(variable->dimensions[d]);
  }
  if (hasArgument(rt, 13)) {
    if (variable->type != kVariableString) {
      reportAt(rt, kNeedsTextCode, true);
      return -1;
    }
    return answer(characterCount(readString(rt, inspected.number, inspected.element)));
  }
  if (hasArgument(rt, 14)) {
    const int64_t found = findElement(rt, inspected.number, argumentInteger(rt, 18, 0));
    if (rt.app.stop) return -1;
    return answer(found);
  }
  return 0;
}

}  // namespace tamsel
