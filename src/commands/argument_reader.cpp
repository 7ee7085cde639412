/*
 * Decodes the arguments of the command being executed into rt.commands.arguments and gives command
 * code access to them. decodeArguments fills one position per record, evaluates numbers and text,
 * and leaves raw arguments for later. The accessors find a position by its descriptor number, and
 * the evaluate functions run its expression on demand. The table is shared by all commands, so
 * values, views and pointers taken from it hold only until the next decode. The last functions
 * store results in script variables or set how the current task waits.
 */
#include <new>

#include "commands/arguments.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/executor.h"
#include "script/variable_store.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {


// Both ends are allowed values. They are unsigned because insideLow32 relies on wrapping
// subtraction.
struct Bounds {
  uint32_t minimum;
  uint32_t maximum;
};

// Codes 3..22.
constexpr Bounds kRangeBounds[] = {
    {0, 1},    {0, 2},    {0, 3},     {1, 3},    {0, 4},    {1, 8},    {0, 15},
    {0, 18},   {0, 256},  {1, 256},   {0, 512},  {0, 1024}, {1, 1024}, {128, 1024},
    {0, 2048}, {1, 2048}, {0, 8192},  {1, 8192}, {16, 8192}, {128, 8192},
};
// Code c uses entry c - 3 of the table: code 8 reads entry 5, which is 1..8. The 20 entries must
// match codes 3..22 exactly.
constexpr uint8_t kFirstRangeCode = 3;
constexpr uint8_t kLastRangeCode = 22;

// The game screen's size, for codes 25 and 26.
void screenSize(const Runtime& rt, int32_t& width, int32_t& height) {
  const DisplayWindow& main = rt.display.windows[0];
  // Width and height fall back separately: the main window's size, then the configured one, then
  // the desktop's when both are 0.
  width = main.width > 0 ? main.width : rt.settings.screenWidth > 0 ? rt.settings.screenWidth : rt.app.desktop.width;
  height = main.height > 0 ? main.height
           : rt.settings.screenHeight > 0 ? rt.settings.screenHeight
                                          : rt.app.desktop.height;
}

bool insideLow32(int64_t value, uint32_t minimum, uint32_t maximum) {
  // One comparison tests both ends, since a value below the minimum wraps to a huge number. For
  // 1..8, the value 0 gives 4294967295, which is above 7 and fails; 8 gives 7 and passes. Only the
  // low 32 bits of `value` take part.
  return static_cast<uint32_t>(value) - minimum <= maximum - minimum;
}

// Tests `value` against check `code`; reports and returns false when it fails.
bool passesRangeCheck(Runtime& rt, uint8_t code, int64_t value, std::string_view command,
                      std::string_view argument) {
  // These two codes compare the full 64-bit value and set no upper limit.
  if (code == 1 || code == 2) {
    const int64_t minimum = code == 1 ? 0 : 1;
    if (value >= minimum) return true;
    reportAt(rt, kBelowMinimumCode, true, command, argument, value, minimum);
    return false;
  }
  if (code >= kFirstRangeCode && code <= kLastRangeCode) {
    const Bounds& b = kRangeBounds[code - kFirstRangeCode];
    if (insideLow32(value, b.minimum, b.maximum)) return true;
    reportAt(rt, kOutOfRangeCode, true, command, argument, value, b.minimum, b.maximum);
    return false;
  }
  switch (code) {
    case 23:
      // Adding 1 moves -1..16777215 onto 0..16777216, so one unsigned comparison is enough: -1
      // becomes 0 and passes, -2 becomes 4294967295 and fails.
      if (static_cast<uint32_t>(static_cast<uint32_t>(value) + 1u) <= 16777216u) return true;
      reportAt(rt, kNotColourOrMinusOneCode, true, command, argument, value);
      return false;
    case 24:
      if (insideLow32(value, 0, 16777215)) return true;
      reportAt(rt, kNotColourCode, true, command, argument, value);
      return false;
    case 25:
    case 26: {
      int32_t width = 0;
      int32_t height = 0;
      screenSize(rt, width, height);
      const int32_t limit = (code == 25 ? width : height) - 1;
      // A width of 640 allows 0..639. The sign of `limit` is tested first because a negative one,
      // cast to unsigned, would let nearly every value through.
      if (limit >= 0 && insideLow32(value, 0, static_cast<uint32_t>(limit))) return true;
      reportAt(rt, kOutOfRangeCode, true, command, argument, value, 0, limit);
      return false;
    }
    // The range is 0..3 on the full 64-bit value, with a separate message for each end.
    case 27:
      if (value < 0) {
        reportAt(rt, kNegativeCode, true, command, argument, value);
        return false;
      }
      if (value > 3) {
        reportAt(rt, kAboveThreeCode, true, command, argument, value, 3);
        return false;
      }
      return true;
    default:
      return true;  // 0: no check; codes beyond 27 are not defined
  }
}

}  // namespace

// Describes the same rules that passesRangeCheck enforces. Codes 3..22 share its table, code 8
// giving "1..8"; the other texts are written by hand and must follow any change there. Codes
// without a check give "".
std::string rangeCheckText(uint8_t code) {
  if (code == 1) return ">= 0";
  if (code == 2) return ">= 1";
  if (code >= kFirstRangeCode && code <= kLastRangeCode) {
    const Bounds& b = kRangeBounds[code - kFirstRangeCode];
    return std::to_string(b.minimum) + ".." + std::to_string(b.maximum);
  }
  switch (code) {
    case 23: return "-1..16777215 (a colour, or -1)";
    case 24: return "0..16777215 (a colour)";
    case 25: return "0..screen width - 1";
    case 26: return "0..screen height - 1";
    case 27: return "0..3";
    default: return "";
  }
}

namespace {

// The buffer is allocated on first use, stays owned by the position and is reused by later
// commands. Allocation does not throw, so a failure is reported and reaches the caller as null.
char* textBuffer(Runtime& rt, ArgumentPosition& position) {
  if (!position.text) {
    position.text.reset(new (std::nothrow) char[kTextBufferSize]);
    if (!position.text) {
      reportOutOfMemory(rt);
      return nullptr;
    }
    position.text[0] = 0;
  }
  return position.text.get();
}

const uint8_t* codeOf(const Runtime&, const ArgumentPosition& position) { return position.code; }

// EvaluateTextAsString differs from Evaluate only for string arguments, whose recorded value type
// is replaced by the string type. RecordsOnly lists the arguments and evaluates none of them.
enum class ReadMode { Evaluate, EvaluateTextAsString, RecordsOnly };

// Returns 0 when the command may run and -1 when it must not: no memory for text, a stop during
// evaluation, or a failed range check. With no current task or command the table is left empty and
// the result is still 0.
int decodeArguments(Runtime& rt, int id, ReadMode mode) {
  ArgumentTable& table = rt.commands.arguments;
  // Only the previous command's descriptors are marked: clearing those is cheaper
  // than clearing all 256 on every command.
  for (uint8_t p = 1; p <= table.count; ++p) table.positionOf[table.positions[p].descriptor] = 0;
  // Reset only after the loop above, which needs the old count to find the marks it clears.
  table.count = 0;
  const ScriptTask* task = currentTask(rt);
  const int32_t index = rt.script.executor.currentCommand;
  if (!task || index < 0 || index >= task->body.commandCount) return 0;
  const ScriptBody& body = task->body;
  const uint8_t count = body.argumentCounts[index];
  const uint8_t* record = body.argumentRecords[index];
  const auto& definitions = rt.script.compiled.commands;
  // An `id` outside the definitions is not an error: the records are still listed, marked as
  // unread, and nothing is evaluated.
  const CommandDefinition* definition =
      id >= 0 && static_cast<size_t>(id) < definitions.size() ? &definitions[static_cast<size_t>(id)] : nullptr;

  // Positions start at 1 because 0 in positionOf means that the argument was not given.
  for (uint8_t p = 1; p <= count && p <= kMaxArgumentPositions; ++p, record += kArgumentRecordSize) {
    ArgumentPosition& position = table.positions[p];
    position.descriptor = recordDescriptor(record);
    position.valueType = recordValueType(record);
    position.assignOperator = recordAssignOperator(record);
    position.length = recordLength(record);
    position.offset = recordOffset(record);
    // If a descriptor occurs twice, the later position is the one argumentAt finds.
    table.positionOf[position.descriptor] = p;
    // Counted inside the loop so that after an early return the next decode still clears every
    // mark set so far.
    table.count = p;
    const uint8_t* code = body.expressions + position.offset;
    // Points into the task's script body; the expression is not copied.
    position.code = code;
    position.prepared = preparedExpressionOf(body, index, p);
    const ArgumentDescriptor* descriptor =
        definition && position.descriptor < definition->arguments.size() ? &definition->arguments[position.descriptor]
                                                                          : nullptr;
    position.kind = descriptor ? descriptor->kind : static_cast<uint8_t>(kArgumentUnread);
    position.reference = VariableRef{};
    // Pending means that argumentReference has to work out the variable itself when asked. Numbers
    // and text get their reference as a by-product of the evaluation below.
    position.referencePending = mode == ReadMode::RecordsOnly || position.kind == kArgumentRaw;
    if (!descriptor || mode == ReadMode::RecordsOnly) continue;
    switch (descriptor->kind) {
      case kArgumentNumeric:
        position.integer = evaluateInteger(rt, position.prepared, code, position.length, position.valueType);
        // Taken right after the evaluation it belongs to, before the next argument is evaluated.
        position.reference = lastReference(rt);
        break;
      case kArgumentString: {
        char* buffer = textBuffer(rt, position);
        if (!buffer) return -1;
        const uint8_t valueType =
            mode == ReadMode::EvaluateTextAsString ? static_cast<uint8_t>(kValueString) : position.valueType;
        position.textLength = static_cast<uint32_t>(evaluateString(rt, buffer, code, position.length, valueType));
        position.reference = lastReference(rt);
        break;
      }
      case kArgumentRaw:
        break;
      default:
        // Nothing was evaluated for this kind, so the stop and range tests below are skipped too.
        continue;
    }
    // A fatal evaluation error: the command must not act on what was left.
    if (rt.app.stop) return -1;
    // Only numeric arguments are checked. This follows the stop test, so a value left by a failed
    // evaluation does not cause a second report.
    if (descriptor->rangeCheck != 0 && descriptor->kind == kArgumentNumeric &&
        !passesRangeCheck(rt, descriptor->rangeCheck, position.integer, definition->name, descriptor->name)) {
      return -1;
    }
  }
  return 0;
}

}  // namespace

int readArguments(Runtime& rt, int id) { return decodeArguments(rt, id, ReadMode::Evaluate); }

int readArgumentsForcingText(Runtime& rt, int id, bool textAsString) {
  return decodeArguments(rt, id, textAsString ? ReadMode::EvaluateTextAsString : ReadMode::Evaluate);
}

int readArgumentRecords(Runtime& rt, int id) { return decodeArguments(rt, id, ReadMode::RecordsOnly); }

const ArgumentPosition* argumentAt(const Runtime& rt, int descriptor) {
  // The bounds test must come before positionOf is indexed; a number outside the table is treated
  // like an argument that was not given.
  if (descriptor < 0 || descriptor >= kDescriptorSlots) return nullptr;
  const ArgumentTable& table = rt.commands.arguments;
  const uint8_t p = table.positionOf[descriptor];
  return p ? &table.positions[p] : nullptr;
}

ArgumentPosition* argumentAt(Runtime& rt, int descriptor) {
  // Casting const away is valid here because `rt` itself was passed as non-const.
  return const_cast<ArgumentPosition*>(argumentAt(static_cast<const Runtime&>(rt), descriptor));
}

// Returns what decoding stored and evaluates nothing; the fallback is used only when the argument
// is absent. For an argument that may be raw, use readIntegerOfAnyKind.
int64_t argumentInteger(const Runtime& rt, int descriptor, int64_t fallback) {
  const ArgumentPosition* position = argumentAt(rt, descriptor);
  return position ? position->integer : fallback;
}

// An absent argument leaves `value` alone and returns true, so the caller can put its default
// there beforehand. A text argument does the same. False means that evaluating a raw argument
// stopped the program.
bool readIntegerOfAnyKind(Runtime& rt, int descriptor, int64_t& value) {
  const ArgumentPosition* position = argumentAt(rt, descriptor);
  if (!position) return true;
  if (position->kind == kArgumentNumeric) {
    value = position->integer;
  } else if (position->kind == kArgumentRaw) {
    value = evaluateArgumentInteger(rt, descriptor);
    if (rt.app.stop) return false;
  }
  return true;
}

// Unlike readIntegerOfAnyKind, this returns false for an absent argument, with `value` set to 0.
bool presentInteger(Runtime& rt, int descriptor, int64_t& value) {
  value = 0;
  return hasArgument(rt, descriptor) && readIntegerOfAnyKind(rt, descriptor, value) && !rt.app.stop;
}

// The view points into the position's own buffer, so evaluating the same argument as text again
// overwrites what it shows.
std::string_view argumentText(const Runtime& rt, int descriptor) {
  const ArgumentPosition* position = argumentAt(rt, descriptor);
  if (!position || !position->text) return {};
  return std::string_view(position->text.get(), position->textLength);
}

VariableRef argumentReference(Runtime& rt, int descriptor) {
  ArgumentPosition* position = argumentAt(rt, descriptor);
  if (!position) return {};
  if (position->referencePending) {
    // Cleared before the attempt, so a failed evaluation is not repeated on the next call; the
    // caller then gets the empty reference set by decoding.
    position->referencePending = false;
    const uint8_t* code = codeOf(rt, *position);
    if (code && evaluateTargetReference(rt, code, position->length) == 0) {
      position->reference = lastReference(rt);
    }
  }
  return position->reference;
}

uint8_t argumentOperator(const Runtime& rt, int descriptor) {
  const ArgumentPosition* position = argumentAt(rt, descriptor);
  return position ? position->assignOperator : 0;
}

// Runs the expression anew on each call, whatever the argument's kind. The result is only
// returned, not stored in the position, so argumentInteger does not see it. The reference is
// refreshed as well, which spares argumentReference a further evaluation.
int64_t evaluateArgumentInteger(Runtime& rt, int descriptor) {
  ArgumentPosition* position = argumentAt(rt, descriptor);
  const uint8_t* code = position ? codeOf(rt, *position) : nullptr;
  if (!code) return 0;
  const int64_t value = evaluateInteger(rt, position->prepared, code, position->length, position->valueType);
  position->reference = lastReference(rt);
  position->referencePending = false;
  return value;
}

double evaluateArgumentReal(Runtime& rt, int descriptor) {
  ArgumentPosition* position = argumentAt(rt, descriptor);
  const uint8_t* code = position ? codeOf(rt, *position) : nullptr;
  if (!code) return 0.0;
  const double value = evaluateReal(rt, position->prepared, code, position->length, position->valueType);
  position->reference = lastReference(rt);
  position->referencePending = false;
  return value;
}

std::string_view evaluateArgumentText(Runtime& rt, int descriptor) {
  ArgumentPosition* position = argumentAt(rt, descriptor);
  const uint8_t* code = position ? codeOf(rt, *position) : nullptr;
  if (!code) return {};
  char* buffer = textBuffer(rt, *position);
  if (!buffer) return {};
  // This is the buffer that decoding uses, so the text stored before is replaced and argumentText
  // returns the new one from here on.
  position->textLength = static_cast<uint32_t>(evaluateString(rt, buffer, code, position->length, position->valueType));
  position->reference = lastReference(rt);
  position->referencePending = false;
  return std::string_view(buffer, position->textLength);
}

int evaluateArgumentReference(Runtime& rt, int descriptor, int64_t* subscripts, int capacity) {
  ArgumentPosition* position = argumentAt(rt, descriptor);
  const uint8_t* code = position ? codeOf(rt, *position) : nullptr;
  // -1 also stands for an argument that was not given; `subscripts` is then left unwritten.
  if (!code) return -1;
  const int result = evaluateReference(rt, code, position->length, subscripts, capacity);
  position->reference = lastReference(rt);
  position->referencePending = false;
  return result;
}

int storeResultInteger(Runtime& rt, const VariableRef& target, int64_t value) {
  return storeInteger(rt, target.number, target.element, value);
}

int storeResultReal(Runtime& rt, const VariableRef& target, double value) {
  return storeReal(rt, target.number, target.element, value);
}

int storeResultText(Runtime& rt, const VariableRef& target, std::string_view text) {
  return storeString(rt, target.number, target.element, text);
}

int storeResultEmpty(Runtime& rt, const VariableRef& target) {
  // The variable's type decides what empty means: "" for a string, otherwise 0. A number that
  // names no variable also takes the integer path, and storeInteger's result is returned.
  const ScriptVariable* variable = findVariable(rt, target.number);
  if (variable && variable->type == kVariableString) return storeResultText(rt, target, "");
  return storeResultInteger(rt, target, 0);
}

// Like the three functions after it, this changes only the current task and returns -1 even when
// there is none, so a command can return the result directly.
int waitFrames(Runtime& rt, uint32_t frames) {
  if (ScriptTask* task = currentTask(rt)) task->waitFrames = frames;
  return -1;
}

int waitMilliseconds(Runtime& rt, uint32_t milliseconds) {
  if (ScriptTask* task = currentTask(rt)) {
    task->wakeTime = platformNow(rt.platform) + milliseconds;
    // 0 means "no wake time": a deadline that wraps onto 0 waits one more millisecond.
    if (task->wakeTime == 0) task->wakeTime = 1;
  }
  return -1;
}

int waitForMessage(Runtime& rt) {
  if (ScriptTask* task = currentTask(rt)) task->inMessage = 1;
  return -1;
}

int repeatCommand(Runtime& rt) {
  // Points the task back at the command being executed, so the same command is the next one it
  // runs.
  if (ScriptTask* task = currentTask(rt)) task->pc = rt.script.executor.currentCommand;
  return -1;
}

}  // namespace tamsel
