#include "commands/flow_commands.h"

#include <cstdio>

#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/executor.h"
#include "script/prepared_chain.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {


// The running command's n-th ArgumentRecord (1-based). The body loader guarantees
// the records that GOTO, IF, ELSEIF and LOOP read.
const uint8_t* recordOf(const ScriptTask& task, int32_t index, int position) {
  return task.body.argumentRecords[index] + (position - 1) * kArgumentRecordSize;
}

// Evaluates record `position` of command `index` as an integer.
int64_t evaluateRecord(Runtime& rt, const ScriptTask& task, int32_t index, int position) {
  const uint8_t* record = recordOf(task, index, position);
  const PreparedExpression* prepared = preparedExpressionOf(task.body, index, position);
  const uint8_t valueType = recordValueType(record);
  int64_t value = 0;
  // The commonest condition, a variable against a constant, without a call.
  if (prepared && selectsIntegerArithmetic(valueType) &&
      runPreparedPair(rt.script.evaluator, rt.script.variables.table, *prepared, value)) {
    return value;
  }
  return evaluateInteger(rt, prepared, task.body.expressions + recordOffset(record), recordLength(record), valueType);
}

int tooDeep(Runtime& rt, int id) {
  const std::string_view name = commandName(rt, id);
  reportAt(rt, kNestingTooDeepCode, true, name, name, kMaxNesting + 1);
  return -1;
}

int notOpen(Runtime& rt, int id, int blockId) {
  const std::string_view name = commandName(rt, id);
  reportAt(rt, kBlockNotOpenCode, true, name, name, commandName(rt, blockId));
  return -1;
}

// A GOSUB or RETURN argument naming a slot past the tenth.
int slotPastTenth(Runtime& rt, int id, int descriptor) {
  std::fprintf(stderr, "tamsel: %.*s: argument %d names no parameter slot\n",
               static_cast<int>(commandName(rt, id).size()), commandName(rt, id).data(), descriptor);
  reportAtPlain(rt, kInconsistentScriptCode, true);
  return -1;
}

// Fills ten parameter or result slots from the decoded arguments: descriptor
// first + i - 1 is value i as integer, + 10 as real, + 20 as text. Slots past the
// highest value given are cleared. -1 when an argument names no slot or an
// evaluation here failed fatally. call_handlers.cpp does the same for the common
// kinds of descriptors without the argument table, and must stay in step.
int fillSlots(Runtime& rt, int id, int first, ParameterSlot* slots, uint8_t& inUse) {
  const ArgumentTable& table = rt.commands.arguments;
  int highest = 0;
  for (uint8_t p = 1; p <= table.count; ++p) {
    const int descriptor = table.positions[p].descriptor;
    if (descriptor < first) continue;
    const int slot = (descriptor - first) % kParameterSlots + 1;
    if (descriptor - first >= 3 * kParameterSlots) return slotPastTenth(rt, id, descriptor);
    if (slot > highest) highest = slot;
  }
  // A slot holds only the value given for it: its other kinds read as 0, 0.0 or "".
  // Until all are filled, any slot may be in use.
  inUse = kParameterSlots;
  for (int i = 1; i <= kParameterSlots; ++i) {
    ParameterSlot& slot = slots[i - 1];
    slot.clear();
    if (i > highest) {
      continue;
    } else if (hasArgument(rt, first + i - 1)) {
      // A game may declare the integers raw: they are evaluated here then.
      if (!readIntegerOfAnyKind(rt, first + i - 1, slot.integer)) return -1;
      slot.given = 1;
    } else if (hasArgument(rt, first + i - 1 + kParameterSlots)) {
      slot.real = evaluateArgumentReal(rt, first + i - 1 + kParameterSlots);
      if (rt.app.stop) return -1;
      slot.given = 1;
    } else if (const ArgumentPosition* text = argumentAt(rt, first + i - 1 + 2 * kParameterSlots)) {
      // A game may declare the texts of another kind: they are evaluated here then.
      const int descriptor = first + i - 1 + 2 * kParameterSlots;
      slot.text.assign(text->kind == kArgumentString ? argumentText(rt, descriptor)
                                                     : evaluateArgumentText(rt, descriptor));
      if (rt.app.stop) return -1;
      slot.given = 1;
    }
  }
  inUse = static_cast<uint8_t>(highest);
  return 0;
}

// IFBREAK, IFREDO, LOOPBREAK and LOOPNEXT: the level N levels out (argument 0,
// default 1), counted so that N = 1 is the innermost. 0 when N < 1 (nothing to
// do); -1 after reporting a level that is not open.
int levelOut(Runtime& rt, int id, int blockId, int depth) {
  if (readArguments(rt, id) != 0) return -1;
  const int64_t levels = argumentInteger(rt, 0, 1);
  if (levels < 1) return 0;
  const int64_t k = depth - levels + 1;
  if (k <= 0) return notOpen(rt, id, blockId);
  return static_cast<int>(k);
}

int leaveLoops(Runtime& rt, int id, bool clearCounter) {
  ScriptTask& task = *currentTask(rt);
  const int k = levelOut(rt, id, kCommandLoop, task.loopDepth);
  if (k <= 0) return k;
  LoopLevel& level = task.loopLevels[k];
  task.loopDepth = static_cast<uint8_t>(k);
  task.pc = level.end;
  task.ifDepth = level.savedIfDepth;
  if (clearCounter) level.counter = level.limit = 0;
  return 0;
}

}  // namespace

int commandGoto(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  const uint8_t* record = recordOf(task, rt.script.executor.currentCommand, 1);
  const uint32_t length = recordLength(record);
  int32_t label = 0;
  if (length >= kResolvedLabelBase) {
    label = static_cast<int32_t>(length - kResolvedLabelBase);
  } else {
    char name[kTextBufferSize];
    const int32_t size =
        evaluateString(rt, name, task.body.expressions + recordOffset(record), length, recordValueType(record));
    if (rt.app.stop) return -1;
    label = findLabelOrReport(rt, std::string_view(name, static_cast<size_t>(size)));
    if (label < 0) return -1;
  }
  return jumpToLabel(rt, task, label, true) == 0 ? 0 : -1;
}

int commandGosub(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  if (task.callDepth >= kMaxNesting) return tooDeep(rt, kCommandGosub);
  if (readArgumentsForcingText(rt, kCommandGosub, true) != 0) return -1;
  const int level = task.callDepth + 1;
  if (fillSlots(rt, kCommandGosub, 1, task.parameters[level], task.parametersInUse[level]) != 0) return -1;

  // The body loader leaves a resolved label's index in bytes 2..3 of the record.
  const ArgumentPosition* labelArgument = argumentAt(rt, 0);
  int32_t label = labelArgument ? labelArgument->valueType | labelArgument->assignOperator << 8 : 0;
  if (label == 0) {
    label = findLabelOrReport(rt, argumentText(rt, 0));
    if (label < 0) return -1;
  }

  const int32_t current = rt.script.executor.currentCommand;
  CallLevel& call = task.callLevels[level];
  call.returnIndex = static_cast<uint32_t>(current + 1);
  call.returnScript = task.scriptNumber;
  call.line = commandLine(task, current);
  call.savedIfDepth = task.ifDepth;
  call.savedLoopDepth = task.loopDepth;
  task.callDepth = static_cast<uint8_t>(level);
  return jumpToLabel(rt, task, label, false) == 0 ? 0 : -1;
}

int commandReturn(Runtime& rt) {
  if (readArguments(rt, kCommandReturn) != 0) return -1;
  ScriptTask& task = *currentTask(rt);
  if (task.callDepth == 0) {
    if (task.isMainTask) return notOpen(rt, kCommandReturn, kCommandGosub);
    endTaskNode(rt, rt.script.executor.currentNode);
    return -1;
  }
  const int level = task.callDepth;
  if (fillSlots(rt, kCommandReturn, 0, task.results[level], task.resultsInUse[level]) != 0) return -1;
  const CallLevel& call = task.callLevels[level];
  task.callDepth = static_cast<uint8_t>(level - 1);
  task.pc = static_cast<int32_t>(call.returnIndex);
  if (call.returnScript != task.scriptNumber) return enterScript(rt, task, call.returnScript) == 0 ? 0 : -1;
  return 0;
}

namespace {

// Where an IF leads when its condition is false: its ELSEIF or ELSE (0 for none),
// else the end of its block.
struct IfTargets {
  int32_t next = 0;
  int32_t end = 0;
  bool closesAtIfEnd = false;  // no ELSEIF or ELSE, and an IFEND ends the block
};

IfTargets ifTargetsOf(const ScriptBody& body, int32_t index) {
  const uint8_t* records = body.argumentRecords[index];
  IfTargets targets;
  targets.next = static_cast<int32_t>(recordLength(records + kArgumentRecordSize));
  targets.end = static_cast<int32_t>(recordLength(records + 2 * kArgumentRecordSize));
  targets.closesAtIfEnd = targets.next == 0 && body.commandIds[targets.end] == kCommandIfEnd;
  return targets;
}

// What IF does once its condition is known (the nesting checked before): open
// the level and go on in the block, or where a false condition leads. A false
// condition without ELSEIF or ELSE whose block ends at an IFEND leaves the level
// as that IFEND would close it and goes on after it: the most common path
// through a script saves a command, and the task's IF depth is not touched.
void enterIfBlock(Runtime& rt, ScriptTask& task, int32_t current, const IfTargets& targets, bool condition) {
  IfLevel& level = task.ifLevels[task.ifDepth + 1];
  level.start = current;
  level.savedLoopDepth = task.loopDepth;
  if (!condition && targets.closesAtIfEnd && !rt.app.stop) {
    level.end = 0;
    task.pc = targets.end + 1;
    return;
  }
  level.end = targets.end;
  ++task.ifDepth;
  if (!condition) task.pc = targets.next != 0 ? targets.next : targets.end;
}

// IF whose condition has a prepared form of shape kShape that its value type
// runs; a comparison of a variable with a constant has its own, kPairOp. Never
// inlined into one another: the quick shapes must not take on the registers the
// full path saves.
template <PreparedShape kShape, PreparedOp kPairOp = PreparedOp::Constant>
[[gnu::noinline]] int ifOnPreparedCondition(Runtime& rt) {
  const ExecutorState& ex = rt.script.executor;
  ScriptTask& task = *ex.currentTask;
  const int32_t current = ex.currentCommand;
  if (task.ifDepth >= kMaxNesting) return tooDeep(rt, kCommandIf);
  const InstanceOperands& operands = task.body.instanceOperands[current];
  int64_t value = 0;
  if (!preparedValue<kShape, kPairOp>(rt, *operands.expression, value)) {
    if constexpr (kShape != PreparedShape::Steps) return ifOnPreparedCondition<PreparedShape::Steps>(rt);
    // The prepared form gave up: the general evaluator runs the code and reports.
    const uint8_t* record = recordOf(task, current, 1);
    value = evaluateInteger(rt, task.body.expressions + recordOffset(record), recordLength(record),
                            recordValueType(record));
  }
  enterIfBlock(rt, task, current, {operands.next, operands.end, operands.closesAtIfEnd}, value != 0);
  return 0;
}

CommandHandler ifOnPair(PreparedOp op) {
  constexpr PreparedShape kPair = PreparedShape::Pair;
  switch (op) {
    case PreparedOp::Equal: return ifOnPreparedCondition<kPair, PreparedOp::Equal>;
    case PreparedOp::NotEqual: return ifOnPreparedCondition<kPair, PreparedOp::NotEqual>;
    case PreparedOp::Less: return ifOnPreparedCondition<kPair, PreparedOp::Less>;
    case PreparedOp::Greater: return ifOnPreparedCondition<kPair, PreparedOp::Greater>;
    case PreparedOp::LessEqual: return ifOnPreparedCondition<kPair, PreparedOp::LessEqual>;
    case PreparedOp::GreaterEqual: return ifOnPreparedCondition<kPair, PreparedOp::GreaterEqual>;
    default: return ifOnPreparedCondition<kPair>;
  }
}

}  // namespace

CommandHandler ifHandlerFor(const Runtime&, const ScriptBody& body, int32_t index, InstanceOperands& operands) {
  const PreparedExpression* condition = preparedExpressionOf(body, index, 1);
  if (!condition || !selectsIntegerArithmetic(recordValueType(body.argumentRecords[index]))) return nullptr;
  const IfTargets targets = ifTargetsOf(body, index);
  operands.expression = condition;
  operands.next = targets.next;
  operands.end = targets.end;
  operands.closesAtIfEnd = targets.closesAtIfEnd;
  switch (preparedShapeOf(*condition)) {
    case PreparedShape::Pair: return ifOnPair(condition->pairOp);
    case PreparedShape::Chain: return ifOnPreparedCondition<PreparedShape::Chain>;
    default: return ifOnPreparedCondition<PreparedShape::Steps>;
  }
}

int commandIf(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  const int32_t current = rt.script.executor.currentCommand;
  if (task.ifDepth >= kMaxNesting) return tooDeep(rt, kCommandIf);
  const int64_t value = evaluateRecord(rt, task, current, 1);
  enterIfBlock(rt, task, current, ifTargetsOf(task.body, current), value != 0);
  return 0;
}

int commandElseIf(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  if (task.ifDepth == 0) return notOpen(rt, kCommandElseIf, kCommandIf);
  const int32_t current = rt.script.executor.currentCommand;
  const uint8_t* condition = recordOf(task, current, 1);
  if (evaluateRecord(rt, task, current, 1) == 0) {
    const uint32_t next = recordLength(condition + kArgumentRecordSize);
    task.pc = next != 0 ? static_cast<int32_t>(next) : task.ifLevels[task.ifDepth].end;
  }
  return 0;
}

int commandElse(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  if (task.ifDepth == 0) return notOpen(rt, kCommandElse, kCommandIf);
  task.pc = task.ifLevels[task.ifDepth].end;
  return 0;
}

int commandIfEnd(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  if (task.ifDepth == 0) return notOpen(rt, kCommandIfEnd, kCommandIf);
  task.ifLevels[task.ifDepth].end = 0;
  --task.ifDepth;
  return 0;
}

int commandIfBreak(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  const int k = levelOut(rt, kCommandIfBreak, kCommandIf, task.ifDepth);
  if (k <= 0) return k;
  task.ifDepth = static_cast<uint8_t>(k);
  task.pc = task.ifLevels[k].end;
  task.loopDepth = task.ifLevels[k].savedLoopDepth;
  return 0;
}

int commandIfRedo(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  const int k = levelOut(rt, kCommandIfRedo, kCommandIf, task.ifDepth);
  if (k <= 0) return k;
  task.pc = task.ifLevels[k].start;
  task.loopDepth = task.ifLevels[k].savedLoopDepth;
  task.ifDepth = static_cast<uint8_t>(k - 1);
  return 0;
}

int commandLoop(Runtime& rt) {
  if (readArguments(rt, kCommandLoop) != 0) return -1;
  ScriptTask& task = *currentTask(rt);
  const int32_t current = rt.script.executor.currentCommand;
  // The count is taken from the first record again, whatever its descriptor.
  const uint8_t* count = recordOf(task, current, 1);
  const int64_t limit = evaluateRecord(rt, task, current, 1);
  if (task.loopDepth >= kMaxNesting) return tooDeep(rt, kCommandLoop);
  LoopLevel& level = task.loopLevels[++task.loopDepth];
  level.start = current + 1;
  level.end = static_cast<int32_t>(recordLength(count + kArgumentRecordSize));
  level.savedIfDepth = task.ifDepth;
  level.counter = 1;
  level.limit = limit;
  if (limit == 0) {
    level.counter = 0;
    task.pc = level.end;
  }
  return 0;
}

int commandLoopEnd(Runtime& rt) {
  ScriptTask& task = *currentTask(rt);
  if (task.loopDepth == 0) {
    reportAt(rt, kLoopEndWithoutLoopCode, true, commandName(rt, kCommandLoopEnd));
    return -1;
  }
  LoopLevel& level = task.loopLevels[task.loopDepth];
  if (level.limit == -1) {
    ++level.counter;
    task.pc = level.start;
  } else if (level.counter >= level.limit) {
    level.counter = level.limit = 0;
    --task.loopDepth;
  } else {
    ++level.counter;
    task.pc = level.start;
    task.ifDepth = level.savedIfDepth;
  }
  return 0;
}

int commandLoopBreak(Runtime& rt) { return leaveLoops(rt, kCommandLoopBreak, true); }
int commandLoopNext(Runtime& rt) { return leaveLoops(rt, kCommandLoopNext, false); }

int commandWait(Runtime& rt) {
  if (readArguments(rt, kCommandWait) != 0) return -1;
  if (const int64_t frames = argumentInteger(rt, 0); frames != 0) return waitFrames(rt, static_cast<uint32_t>(frames));
  if (const int64_t ms = argumentInteger(rt, 1); ms != 0) return waitMilliseconds(rt, static_cast<uint32_t>(ms));
  return 0;
}

int commandEnd(Runtime& rt) {
  if (readArguments(rt, kCommandEnd) != 0) return -1;
  if (const ArgumentPosition* code = argumentAt(rt, 0)) {
    rt.app.exitCode = static_cast<int>(code->integer);
    rt.app.restartOnExit = code->integer != 0;
  }
  rt.app.stop = true;
  return -1;
}

int commandLabelGet(Runtime& rt) {
  if (readArguments(rt, kCommandLabelGet) != 0) return -1;
  if (!hasArgument(rt, 2)) return 0;
  const int64_t exists = findLabel(rt, argumentText(rt, 0)) >= 0 ? 1 : 0;
  storeResultInteger(rt, argumentReference(rt, 1), exists);
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
