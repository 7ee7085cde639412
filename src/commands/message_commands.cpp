/*
 * Queues the text that the message commands produce in the runtime's one MessageState, and sets or
 * reads that state's options. TEXT takes its bytes straight from the script body and TEXTVALUE
 * formats an evaluated value; both check the room first, because the append they share stops
 * silently when a table is full. MSGEND closes the message with an end step and makes the task
 * wait while the display works through the queue.
 */
#include "commands/message_commands.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "commands/message_step.h"
#include "graphics/layer_path.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "script/compiled_format.h"
#include "script/compiled_load.h"
#include "script/executor.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

// TEXT can thus fill at most 8190 bytes, which is where the append loop stops too, so the
// terminating zero still fits in the 8192-byte buffer.
constexpr int32_t kTextLimit = 8191;       // TEXT: the total must stay below it
constexpr int32_t kValueTotalLimit = 8189; // TEXTVALUE: the total may reach it
constexpr int32_t kValueTextLimit = 1024;

// The running command's first ArgumentRecord, or null when it has none.
const uint8_t* firstRecord(const Runtime& rt) {
  // The command index is checked against the body before the tables are read, and a command
  // without arguments gives null, so a non-null result can be read directly.
  const ScriptTask* task = currentTask(rt);
  const int32_t index = rt.script.executor.currentCommand;
  if (!task || index < 0 || index >= task->body.commandCount || task->body.argumentCounts[index] == 0) return nullptr;
  return task->body.argumentRecords[index];
}

// An absent argument, a failed read and every value other than 1 look the same to the caller: off.
bool switchOn(Runtime& rt, int descriptor) {
  int64_t value = 0;
  return hasArgument(rt, descriptor) && readIntegerOfAnyKind(rt, descriptor, value) && value == 1;
}

int messageFull(Runtime& rt) {
  reportAt(rt, kMessageFullCode, true);
  return -1;
}

}  // namespace

int commandText(Runtime& rt) {
  const uint8_t* record = firstRecord(rt);
  // Needs no null check of its own: firstRecord gives a record only when there is a current task.
  const ScriptTask* task = currentTask(rt);
  if (!record) return 0;
  const uint32_t length = recordLength(record);
  const uint32_t offset = recordOffset(record);
  const ScriptBody& body = task->body;
  // The offset is tested first so that the subtraction cannot wrap. With 100 expression bytes and
  // offset 90, length 10 is accepted and 11 is ignored without a report.
  if (offset > body.expressionSize || length > body.expressionSize - offset) return 0;
  MessageState& m = rt.commands.message;
  // The sum is made in 64 bits, so a huge length from the record cannot overflow it.
  if (static_cast<int64_t>(m.textLength) + length >= kTextLimit) return messageFull(rt);
  const std::string_view text(reinterpret_cast<const char*>(body.expressions + offset), length);
  // Counts one step per byte although a two-byte character takes only one step, so the estimate is
  // never too low: 100 bytes of two-byte text use 50 steps but are checked as 100.
  if (m.stepCount + static_cast<int64_t>(length) >= kMessageSteps) return messageFull(rt);
  appendMessageText(m, text, false);
  return 0;
}

int commandTextValue(Runtime& rt) {
  if (readArgumentRecords(rt, kCommandTextValue) < 0) return -1;
  const ArgumentTable& table = rt.commands.arguments;
  if (table.count < 1) return 0;
  const ArgumentPosition& position = table.positions[1];
  std::string text;
  // A value of any other type leaves the text empty, and appending that adds no step.
  switch (position.valueType) {
    case kValueInteger: {
      const int64_t value = evaluateArgumentInteger(rt, position.descriptor);
      text = std::to_string(value);
      break;
    }
    case kValueReal: {
      // Even the largest double fits: sign, 309 digits, point and six decimals make 317
      // characters.
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%f", evaluateArgumentReal(rt, position.descriptor));
      text = buffer;
      break;
    }
    case kValueString:
    case kValueStringReal:
      text = std::string(evaluateArgumentText(rt, position.descriptor));
      break;
    default:
      break;
  }
  // Tested before the queue is touched, so a stop during evaluation leaves the message as it was.
  if (rt.app.stop) return -1;
  MessageState& m = rt.commands.message;
  // The total is checked before the text's own length, so a text that breaks both limits is
  // reported as a full message.
  if (static_cast<int64_t>(m.textLength) + static_cast<int64_t>(text.size()) > kValueTotalLimit) {
    return messageFull(rt);
  }
  if (text.size() > kValueTextLimit) {
    reportAt(rt, kValueTextTooLongCode, true);
    return -1;
  }
  if (m.stepCount + static_cast<int64_t>(text.size()) >= kMessageSteps) return messageFull(rt);
  appendMessageText(m, text, true);
  return 0;
}

int commandMessageEnd(Runtime& rt) {
  ScriptTask* task = currentTask(rt);
  if (!task) return 0;
  // The mark is the record's first eight bytes taken raw, not an evaluated argument; without a
  // record the task keeps its earlier mark.
  if (const uint8_t* record = firstRecord(rt)) {
    task->messageMark[0] = readU32LE(record);
    task->messageMark[1] = readU32LE(record + 4);
  }
  MessageState& m = rt.commands.message;
  if (m.mode != 0) {
    // The order matters: the click wait comes before the newline and the page clear, so the text
    // stays on view until the wait is passed.
    if (m.endClickWait) addMessageStep(m, kStepClickWait);
    if (m.endNewline) addMessageStep(m, kStepNewline);
    if (m.endPageClear) addMessageStep(m, kStepPage);
  } else {
    m.clearPending = 1;
  }
  addMessageStep(m, kStepEnd);
  return waitForMessage(rt);
}

// Settings take effect one by one: an unreadable argument ends the command with the earlier ones
// already applied, and an absent one leaves its setting alone.
int commandMsgSet(Runtime& rt) {
  if (readArguments(rt, kCommandMsgSet) < 0) return -1;
  MessageState& m = rt.commands.message;
  if (hasArgument(rt, 0)) {
    const std::string path(argumentText(rt, 0));
    std::string normalised;
    int groupFlag = 0;
    TreeNode* node = nullptr;
    if (findLayerAt(rt, path, normalised, groupFlag, node) < 0) return -1;
    if (!node) {
      reportAt(rt, kLayerMissingCode, true, commandName(rt, kCommandMsgSet), path);
      return -1;
    }
    setMessageLayer(rt, node);
  }
  int64_t value = 0;
  auto integer = [&](int descriptor, auto&& apply) {
    if (!hasArgument(rt, descriptor)) return true;
    if (!readIntegerOfAnyKind(rt, descriptor, value)) return false;
    apply(value);
    return true;
  };
  if (!integer(1, [&](int64_t v) { m.mode = static_cast<uint8_t>(v); })) return -1;
  for (int i = 0; i < 4; ++i) {
    // Scripts write 0 for no input. Advance codes are arguments 2..5 and skip codes 6..9, so i = 3
    // reads 5 and 9.
    auto code = [](int64_t v) { return v == 0 ? kNoInputCode : static_cast<int32_t>(v); };
    if (!integer(2 + i, [&](int64_t v) { m.advanceCodes[static_cast<size_t>(i)] = code(v); })) return -1;
    if (!integer(6 + i, [&](int64_t v) { m.skipCodes[static_cast<size_t>(i)] = code(v); })) return -1;
  }
  if (!integer(10, [&](int64_t v) { m.typingSpeed = static_cast<int32_t>(v); })) return -1;
  if (switchOn(rt, 15)) {
    addMessageStep(m, kStepClickWait);
    if (m.mode != 0) return -1;
  }
  if (switchOn(rt, 11)) addMessageStep(m, kStepNewline);
  if (switchOn(rt, 12)) addMessageStep(m, kStepPage);
  if (switchOn(rt, 13)) addMessageStep(m, kStepNewlineAlike);
  if (switchOn(rt, 14)) addMessageStep(m, kStepPageAlike);
  if (switchOn(rt, 16)) {
    // Must be set first, as the reset does nothing without it. Steps queued by arguments 11..14 of
    // this same command are emptied too.
    m.clearPending = 1;
    resetMessageBuffers(m);
  }
  if (!integer(17, [&](int64_t v) { m.endNewline = static_cast<int32_t>(v); })) return -1;
  if (!integer(18, [&](int64_t v) { m.endPageClear = static_cast<int32_t>(v); })) return -1;
  if (!integer(19, [&](int64_t v) { m.endClickWait = static_cast<int32_t>(v); })) return -1;
  return rt.app.stop ? -1 : 0;
}

int commandMsgGet(Runtime& rt) {
  if (readArguments(rt, kCommandMsgGet) < 0) return -1;
  const MessageState& m = rt.commands.message;
  // Entry 0 is a filler so that the selector number is the index. The lowest selector given wins:
  // with 2 and 5 present, penX is stored and 5 is ignored.
  const int64_t answers[] = {0, m.mode, m.penX, m.penY, m.clickWaiting, m.endNewline, m.endPageClear, m.endClickWait};
  for (int selector = 1; selector <= 7; ++selector) {
    if (!hasArgument(rt, selector)) continue;
    storeResultInteger(rt, argumentReference(rt, 8), answers[selector]);
    break;
  }
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
