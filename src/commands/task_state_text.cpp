/*
 * A task's control state is turned into a text and back. The text is a fixed head, then numbers
 * written as letters, then the script name in its own bytes. encodeTaskState and parse must keep
 * the same fields, widths and order. Restoring first parses everything into a separate
 * ControlState and finds the script, and only then copies into the task, so a rejected text leaves
 * the task as it was.
 */
#include "commands/task_state_text.h"

#include <cstdio>
#include <memory>

#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "script/executor.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr char kHead[] = "\x01\x02\x03\x04\x05\x06\x07\x08";
// Given apart from the array, whose size also counts the closing zero byte.
constexpr size_t kHeadLength = 8;

void put(std::string& out, uint32_t value, int letters) {
  // Writes four bits per letter, highest first, with 'a' for 0 and 'p' for 15. The byte 0x2F
  // becomes "cp".
  for (int shift = 4 * (letters - 1); shift >= 0; shift -= 4) out += static_cast<char>('a' + ((value >> shift) & 0xF));
}
void putByte(std::string& out, uint8_t value) { put(out, value, 2); }
void putWord(std::string& out, uint32_t value) { put(out, value, 8); }

// Reads letters from the text; any fault makes every later read fail.
struct StateReader {
  std::string_view text;
  // Reading starts behind the head, so the caller must first have checked that the head is there.
  // With a shorter text the unsigned subtraction in read() would wrap.
  size_t at = kHeadLength;
  bool failed = false;

  uint32_t read(int letters) {
    // A failed read gives 0 and sets `failed`, so parse can read several fields in a row and test
    // once.
    if (failed || text.size() - at < static_cast<size_t>(letters)) {
      failed = true;
      return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < letters; ++i) {
      const char c = text[at++];
      if (c < 'a' || c > 'p') {
        failed = true;
        return 0;
      }
      // The reverse of put(): "cp" gives 2 and then 2 * 16 + 15 = 47.
      value = value << 4 | static_cast<uint32_t>(c - 'a');
    }
    return value;
  }
  uint8_t byte() { return static_cast<uint8_t>(read(2)); }
  uint32_t word() { return read(8); }
  // A depth: at most 63 levels.
  uint8_t depth() {
    const uint8_t value = byte();
    // Too large a depth is still returned, so loops over it must also test `failed`, or they would
    // index past the level arrays.
    if (value > kMaxNesting) failed = true;
    return value;
  }
};

// What a text carries, taken apart before the task is touched.
struct ControlState {
  uint8_t ifDepth = 0;
  // Levels use the indexes 1 to depth; entry 0 is not filled.
  IfLevel ifLevels[kNestingLevels];
  uint8_t callDepth = 0;
  CallLevel callLevels[kNestingLevels];
  uint8_t loopDepth = 0;
  LoopLevel loopLevels[kNestingLevels];
  uint8_t reserved[2] = {};
  uint32_t messageMark = 0;
  int32_t pc = 0;
  // Points into the text being parsed, so it is valid only as long as that text.
  std::string_view scriptName;
};

bool parse(StateReader& in, size_t scriptCount, ControlState& s) {
  s.ifDepth = in.depth();
  for (int k = 1; k <= s.ifDepth && !in.failed; ++k) {
    IfLevel& level = s.ifLevels[k];
    level.savedLoopDepth = in.byte();
    level.start = static_cast<int32_t>(in.word());
    level.end = static_cast<int32_t>(in.word());
  }
  s.reserved[0] = in.byte();
  s.callDepth = in.depth();
  for (int k = 1; k <= s.callDepth && !in.failed; ++k) {
    CallLevel& level = s.callLevels[k];
    level.savedIfDepth = in.byte();
    level.savedLoopDepth = in.byte();
    level.returnIndex = in.word();
    const uint32_t script = in.word();
    // Checked at full width before the cast to 16 bits; otherwise 65537 would be cut to 1 and
    // could pass as a real script.
    if (script >= scriptCount) in.failed = true;
    level.returnScript = static_cast<uint16_t>(script);
  }
  s.loopDepth = in.depth();
  for (int k = 1; k <= s.loopDepth && !in.failed; ++k) {
    LoopLevel& level = s.loopLevels[k];
    level.savedIfDepth = in.byte();
    level.start = static_cast<int32_t>(in.word());
    level.end = static_cast<int32_t>(in.word());
    level.counter = static_cast<int32_t>(in.word());
    level.limit = static_cast<int32_t>(in.word());
  }
  s.reserved[1] = in.byte();
  s.messageMark = in.word();
  s.pc = static_cast<int32_t>(in.word());
  const uint32_t length = in.word();
  // `failed` is tested first, as the length means nothing after a bad read. Comparing with the
  // bytes left avoids adding to the position. Anything behind the name is ignored.
  if (in.failed || length > kMaxStateScriptName || in.text.size() - in.at < length) return false;
  s.scriptName = in.text.substr(in.at, length);
  return true;
}

int32_t findScript(const Runtime& rt, std::string_view name) {
  const auto& names = rt.script.compiled.scriptNames;
  for (size_t i = 0; i < names.size(); ++i) {
    // The first match wins, ignoring ASCII case, and its index is the script number.
    if (equalsIgnoreAsciiCase(names[i], name)) return static_cast<int32_t>(i);
  }
  return -1;
}

int badText(Runtime& rt, const char* why) {
  // The detail goes to the error stream only; the fatal message carries just its code.
  std::fprintf(stderr, "tamsel: task state text: %s\n", why);
  reportPlain(rt, kInvalidDataCode, true);
  return -1;
}

}  // namespace

std::string encodeTaskState(const Runtime& rt, const ScriptTask& task) {
  // With all depths 0 the text has 42 characters plus the name. Each IF level adds 18, each call
  // level 20 and each LOOP level 34.
  std::string out(kHead, kHeadLength);
  putByte(out, task.ifDepth);
  for (int k = 1; k <= task.ifDepth; ++k) {
    putByte(out, task.ifLevels[k].savedLoopDepth);
    putWord(out, static_cast<uint32_t>(task.ifLevels[k].start));
    putWord(out, static_cast<uint32_t>(task.ifLevels[k].end));
  }
  putByte(out, task.reserved[0]);
  putByte(out, task.callDepth);
  for (int k = 1; k <= task.callDepth; ++k) {
    putByte(out, task.callLevels[k].savedIfDepth);
    putByte(out, task.callLevels[k].savedLoopDepth);
    putWord(out, task.callLevels[k].returnIndex);
    putWord(out, task.callLevels[k].returnScript);
  }
  putByte(out, task.loopDepth);
  for (int k = 1; k <= task.loopDepth; ++k) {
    const LoopLevel& level = task.loopLevels[k];
    putByte(out, level.savedIfDepth);
    putWord(out, static_cast<uint32_t>(level.start));
    putWord(out, static_cast<uint32_t>(level.end));
    putWord(out, static_cast<uint32_t>(level.counter));
    putWord(out, static_cast<uint32_t>(level.limit));
  }
  putByte(out, task.reserved[1]);
  putWord(out, task.messageMark[0]);
  putWord(out, static_cast<uint32_t>(task.pc));
  const auto& names = rt.script.compiled.scriptNames;
  // The current script is stored by name and looked up again on restore, while call levels store
  // script numbers, which refer to the order of the script list.
  const std::string_view name = task.scriptNumber < names.size() ? names[task.scriptNumber] : std::string_view();
  putWord(out, static_cast<uint32_t>(name.size()));
  out.append(name);
  return out;
}

int restoreTaskState(Runtime& rt, ScriptTask& task, std::string_view text, int commandId) {
  // A text shorter than the head gives a shorter piece, which compares unequal, so it is refused
  // here before the reader starts.
  if (text.substr(0, kHeadLength) != std::string_view(kHead, kHeadLength)) return badText(rt, "wrong head");
  StateReader in{text};
  auto state = std::make_unique<ControlState>();
  if (!parse(in, rt.script.compiled.scriptNames.size(), *state)) {
    return badText(rt, "cut off, or a number beyond the task's stacks or the script list");
  }
  const int32_t script = findScript(rt, state->scriptName);
  if (script < 0) {
    reportAt(rt, kUnknownScriptCode, true, commandName(rt, commandId), state->scriptName);
    return -1;
  }

  // All checks on the text have passed by now. Only levels up to each depth are copied; deeper
  // entries keep their old contents.
  task.ifDepth = state->ifDepth;
  for (int k = 1; k <= state->ifDepth; ++k) task.ifLevels[k] = state->ifLevels[k];
  task.reserved[0] = state->reserved[0];
  task.callDepth = state->callDepth;
  for (int k = 1; k <= state->callDepth; ++k) {
    CallLevel& level = task.callLevels[k];
    // Copied field by field because a call level also has a line, which the text does not carry.
    // Assigning the whole level would overwrite it.
    level.savedIfDepth = state->callLevels[k].savedIfDepth;
    level.savedLoopDepth = state->callLevels[k].savedLoopDepth;
    level.returnIndex = state->callLevels[k].returnIndex;
    level.returnScript = state->callLevels[k].returnScript;
  }
  task.loopDepth = state->loopDepth;
  for (int k = 1; k <= state->loopDepth; ++k) task.loopLevels[k] = state->loopLevels[k];
  task.reserved[1] = state->reserved[1];
  task.messageMark[0] = state->messageMark;
  task.pc = state->pc;
  // The script is entered when it differs from the task's present one or when the task has no
  // commands loaded yet. Otherwise the loaded body already fits the restored position.
  if (static_cast<uint32_t>(script) != task.scriptNumber || task.body.commandCount == 0) {
    return enterScript(rt, task, static_cast<uint32_t>(script));
  }
  return 0;
}

}  // namespace tamsel
