// GOSUB and RETURN without the argument table. What commandGosub and
// commandReturn do with readArguments and fillSlots is done here from choices made
// when the body loaded: the label is known, and each slot's value is evaluated
// straight into the slot, in the order the argument reader and fillSlots would
// evaluate it, so that a failing argument reports what it reports there. Integers
// never pass through text; nothing is allocated once a slot's text has grown.

#include "app/runtime.h"
#include "commands/flow_commands.h"
#include "script/compiled_format.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/executor.h"
#include "script/prepared_chain.h"

namespace tamsel {
namespace {

// The first descriptor of the integer slots: GOSUB's descriptor 0 is its label.
constexpr int kGosubFirstSlot = 1;
constexpr int kReturnFirstSlot = 0;

// Chooses the source of every slot from the records of command `index`, or false
// when a record does not fit the shorter handler: a descriptor past the slots, two
// records for one slot, a kind other than numeric (without a range check) or raw
// for integers, raw for reals and string for texts.
bool chooseSlotSources(const Runtime& rt, const ScriptBody& body, int32_t index, int first,
                       InstanceOperands& operands) {
  const uint8_t id = body.commandIds[index];
  const auto& definitions = rt.script.compiled.commands;
  if (id >= definitions.size()) return false;
  const auto& descriptors = definitions[id].arguments;
  const uint8_t* record = body.argumentRecords[index];
  operands.slotCount = 0;
  operands.firstPassCount = 0;
  int labels = 0;
  for (int position = 1; position <= body.argumentCounts[index]; ++position, record += kArgumentRecordSize) {
    const int descriptor = recordDescriptor(record);
    if (descriptor < first) {
      // GOSUB's label: one record, which the argument reader may not range-check.
      if (++labels > 1 || static_cast<size_t>(descriptor) >= descriptors.size()) return false;
      const ArgumentDescriptor& label = descriptors[static_cast<size_t>(descriptor)];
      if (label.kind == kArgumentNumeric && label.rangeCheck != 0) return false;
      continue;
    }
    const int value = descriptor - first;
    if (value >= 3 * kParameterSlots || static_cast<size_t>(descriptor) >= descriptors.size()) return false;
    const int slot = value % kParameterSlots;
    if (operands.slotSources[slot] != SlotSource::None) return false;
    const ArgumentDescriptor& definition = descriptors[static_cast<size_t>(descriptor)];
    SlotSource source = SlotSource::None;
    switch (value / kParameterSlots) {
      case 0:
        if (definition.kind == kArgumentNumeric && definition.rangeCheck == 0) source = SlotSource::Integer;
        if (definition.kind == kArgumentRaw) source = SlotSource::LaterInteger;
        break;
      case 1:
        if (definition.kind == kArgumentRaw) source = SlotSource::Real;
        break;
      default:
        if (definition.kind == kArgumentString) source = SlotSource::Text;
        break;
    }
    if (source == SlotSource::None) return false;
    operands.slotSources[slot] = source;
    operands.slotPositions[slot] = static_cast<uint8_t>(position);
    if (source == SlotSource::Integer || source == SlotSource::Text) {
      operands.firstPassSlots[operands.firstPassCount++] = static_cast<uint8_t>(slot);
    }
    if (slot + 1 > operands.slotCount) operands.slotCount = static_cast<uint8_t>(slot + 1);
  }
  operands.onlyIntegerChains = true;
  for (int i = 0; i < operands.firstPassCount; ++i) {
    const int slot = operands.firstPassSlots[i];
    const int position = operands.slotPositions[slot];
    const PreparedExpression* prepared = preparedExpressionOf(body, index, position);
    const uint8_t* slotRecord = body.argumentRecords[index] + (position - 1) * kArgumentRecordSize;
    if (operands.slotSources[slot] != SlotSource::Integer || !prepared || !prepared->isChain ||
        !selectsIntegerArithmetic(recordValueType(slotRecord)) || (i > 0 && slot < operands.firstPassSlots[i - 1])) {
      operands.onlyIntegerChains = false;
    }
  }
  if (operands.firstPassCount != operands.slotCount) operands.onlyIntegerChains = false;
  if (body.preparedExpressions) operands.preparedRecords = body.preparedExpressions + body.firstRecordNumbers[index];
  return true;
}

// The code of the record that gives slot `slot`.
struct SlotCode {
  const PreparedExpression* prepared;
  const uint8_t* code;
  uint32_t length;
  uint8_t valueType;
};

SlotCode slotCode(const ScriptBody& body, int32_t index, const InstanceOperands& operands, int slot) {
  const int position = operands.slotPositions[slot];
  const uint8_t* record = body.argumentRecords[index] + (position - 1) * kArgumentRecordSize;
  return {preparedExpressionOf(body, index, position), body.expressions + recordOffset(record), recordLength(record),
          recordValueType(record)};
}

// An integer slot's value: a chain runs inline, as the handlers of LET and IF run
// theirs; anything else takes the evaluator's entry with the prepared form.
int64_t integerSlotValue(Runtime& rt, const SlotCode& code) {
  int64_t value = 0;
  if (code.prepared && code.prepared->isChain && selectsIntegerArithmetic(code.valueType) &&
      quickChainValue(rt, code.prepared->steps, code.prepared->stepCount, value)) {
    return value;
  }
  return evaluateInteger(rt, code.prepared, code.code, code.length, code.valueType);
}

// A text slot's value; kept out of line for its 4096-byte buffer.
[[gnu::noinline]] void evaluateTextSlot(Runtime& rt, const SlotCode& code, bool forceText, ParameterSlot& slot) {
  char buffer[kTextBufferSize];
  const int32_t length =
      evaluateString(rt, buffer, code.code, code.length, forceText ? static_cast<uint8_t>(kValueString) : code.valueType);
  slot.text.assign(buffer, static_cast<size_t>(length));
}

// fillSlotsFromInstance for any mix of sources, in the argument reader's order.
[[gnu::noinline]] int fillSlotsInRecordOrder(Runtime& rt, const ScriptTask& task, int32_t index,
                                             const InstanceOperands& operands, bool forceText, ParameterSlot* slots,
                                             uint8_t& inUse) {
  const ScriptBody& body = task.body;
  int64_t integers[kParameterSlots];
  double reals[kParameterSlots];
  // Texts go straight into their slots: until all are filled, those are in use.
  if (operands.slotCount > inUse) inUse = operands.slotCount;
  for (int i = 0; i < operands.firstPassCount; ++i) {
    const int slot = operands.firstPassSlots[i];
    const SlotCode code = slotCode(body, index, operands, slot);
    if (operands.slotSources[slot] == SlotSource::Integer) {
      integers[slot] = integerSlotValue(rt, code);
    } else {
      evaluateTextSlot(rt, code, forceText, slots[slot]);
    }
    if (rt.app.stop) return -1;
  }
  for (int slot = 0; slot < operands.slotCount; ++slot) {
    const SlotSource source = operands.slotSources[slot];
    if (source != SlotSource::LaterInteger && source != SlotSource::Real) continue;
    const SlotCode code = slotCode(body, index, operands, slot);
    if (source == SlotSource::LaterInteger) {
      integers[slot] = integerSlotValue(rt, code);
    } else {
      reals[slot] = evaluateReal(rt, code.prepared, code.code, code.length, code.valueType);
    }
    if (rt.app.stop) return -1;
  }
  // Slots past those in use are clear already.
  const int touched = inUse;
  inUse = operands.slotCount;
  for (int i = 0; i < touched; ++i) {
    ParameterSlot& slot = slots[i];
    const SlotSource source = i < operands.slotCount ? operands.slotSources[i] : SlotSource::None;
    slot.integer = source == SlotSource::Integer || source == SlotSource::LaterInteger ? integers[i] : 0;
    slot.real = source == SlotSource::Real ? reals[i] : 0.0;
    if (source != SlotSource::Text) slot.text.clear();
    slot.given = source != SlotSource::None;
  }
  return 0;
}

// A slot whose chain gave up on the quick path; kept out of the loop that calls it.
[[gnu::noinline]] bool integerSlotTheLongWay(Runtime& rt, const ScriptTask& task, int32_t index,
                                             const InstanceOperands& operands, int slot, int64_t& value) {
  value = integerSlotValue(rt, slotCode(task.body, index, operands, slot));
  return !rt.app.stop;
}

// Fills the ten slots of `slots` as fillSlots does after the argument reader.
// -1 after a fatal evaluation error.
int fillSlotsFromInstance(Runtime& rt, const ScriptTask& task, int32_t index, const InstanceOperands& operands,
                          bool forceText, ParameterSlot* slots, uint8_t& inUse) {
  if (!operands.onlyIntegerChains) return fillSlotsInRecordOrder(rt, task, index, operands, forceText, slots, inUse);
  // Straight into the slots: what the evaluations read lies at other levels.
  if (operands.slotCount > inUse) inUse = operands.slotCount;
  for (int i = 0; i < operands.slotCount; ++i) {
    ParameterSlot& slot = slots[i];
    const PreparedExpression& prepared = *operands.preparedRecords[operands.slotPositions[i] - 1];
    int64_t value = 0;
    if (!quickChainValue(rt, prepared.steps, prepared.stepCount, value) &&
        !integerSlotTheLongWay(rt, task, index, operands, i, value)) {
      return -1;
    }
    slot.integer = value;
    slot.real = 0.0;
    slot.text.clear();
    slot.given = 1;
  }
  for (int i = operands.slotCount; i < inUse; ++i) slots[i].clear();
  inUse = operands.slotCount;
  return 0;
}

int gosubFromInstance(Runtime& rt) {
  const ExecutorState& ex = rt.script.executor;
  ScriptTask& task = *ex.currentTask;
  const int32_t current = ex.currentCommand;
  if (task.callDepth >= kMaxNesting) return commandGosub(rt);  // which reports it
  const InstanceOperands& operands = task.body.instanceOperands[current];
  const int level = task.callDepth + 1;
  if (fillSlotsFromInstance(rt, task, current, operands, true, task.parameters[level], task.parametersInUse[level]) !=
      0) {
    return -1;
  }
  CallLevel& call = task.callLevels[level];
  call.returnIndex = static_cast<uint32_t>(current + 1);
  call.returnScript = task.scriptNumber;
  call.line = task.body.lines[current];  // the running command is inside its body
  call.savedIfDepth = task.ifDepth;
  call.savedLoopDepth = task.loopDepth;
  task.callDepth = static_cast<uint8_t>(level);
  // A label in the running script needs only the program counter; jumpToLabel
  // does the rest, and reports a label outside the table.
  const auto& labels = rt.script.compiled.labels;
  const size_t label = static_cast<size_t>(operands.label);
  if (label < labels.size() && labels[label].scriptNumber == task.scriptNumber) {
    task.pc = labels[label].commandIndex;
    return 0;
  }
  return jumpToLabel(rt, task, operands.label, false) == 0 ? 0 : -1;
}

int returnFromInstance(Runtime& rt) {
  const ExecutorState& ex = rt.script.executor;
  ScriptTask& task = *ex.currentTask;
  // At call depth 0 the general handler reports or ends the task, after evaluating.
  if (task.callDepth == 0) return commandReturn(rt);
  const int32_t current = ex.currentCommand;
  const int level = task.callDepth;
  if (fillSlotsFromInstance(rt, task, current, task.body.instanceOperands[current], false, task.results[level],
                            task.resultsInUse[level]) != 0) {
    return -1;
  }
  const CallLevel& call = task.callLevels[level];
  task.callDepth = static_cast<uint8_t>(level - 1);
  task.pc = static_cast<int32_t>(call.returnIndex);
  if (call.returnScript != task.scriptNumber) return enterScript(rt, task, call.returnScript) == 0 ? 0 : -1;
  return 0;
}

}  // namespace

CommandHandler gosubHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands) {
  // The label's text is a constant when it was resolved, so evaluating it (which
  // the general handler does) changes nothing and reports nothing.
  if (!body.resolvedLabels || body.resolvedLabels[index] < 0) return nullptr;
  if (!chooseSlotSources(rt, body, index, kGosubFirstSlot, operands)) return nullptr;
  operands.label = body.resolvedLabels[index];
  return gosubFromInstance;
}

CommandHandler returnHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands) {
  if (!chooseSlotSources(rt, body, index, kReturnFirstSlot, operands)) return nullptr;
  return returnFromInstance;
}

}  // namespace tamsel
