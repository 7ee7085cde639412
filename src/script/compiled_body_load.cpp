// Loading a script body on first entry: unscramble, check every record, bind the
// handlers and resolve label references once.

#include <new>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "script/compiled_body.h"
#include "script/compiled_load.h"
#include "script/compiled_load_internal.h"
#include "script/evaluator.h"
#include "script/pause_gate.h"
#include "script/variable_store.h"

namespace tamsel {
namespace {

// Records a command of this id must have, because the loader or the command's
// handler reads them without a reader of its own.
int minimumRecords(uint8_t id) {
  switch (id) {
    case kCommandIf: return 3;
    case kCommandElseIf:
    case kCommandLoop: return 2;
    case kCommandGoto:
    case kCommandMessageEnd: return 1;
    default: return 0;
  }
}

// Checks every command and record and builds the arrays of the body record.
bool buildBody(Runtime& rt, LoadedScriptBody& loaded, const BodyLayout& layout, std::string& problem) {
  // Expects an unscrambled image and a layout that readBodyLayout accepted. The body ends up
  // holding raw pointers into `loaded.image` and the vectors sized here, so none of them may be
  // resized or replaced while the body is in use.
  const auto& definitions = rt.script.compiled.commands;
  const uint32_t count = layout.commandCount;
  uint8_t* image = loaded.image.data();
  const uint8_t* commands = image + layout.sectionOffset[kSectionCommands];
  const uint8_t* records = image + layout.sectionOffset[kSectionArguments];
  const uint8_t* lines = image + layout.sectionOffset[kSectionLines];
  const uint32_t argumentBytes = layout.sectionSize[kSectionArguments];
  const uint32_t expressionSize = layout.sectionSize[kSectionExpressions];

  loaded.commandIds.resize(count);
  loaded.argumentCounts.resize(count);
  loaded.argumentRecords.resize(count);
  loaded.lines.resize(count);
  // Two handler tables share this vector, each indexed by command number. With 3 commands, slots
  // 0..2 hold pauseGate and slots 3..5 the handlers that run the commands; `body.handlers[0]` and
  // `[1]` point at the two halves.
  loaded.handlers.resize(static_cast<size_t>(count) * 2);

  size_t used = 0;  // bytes of the argument section taken so far
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t id = commands[i * kCommandRecordSize];
    const uint8_t arguments = commands[i * kCommandRecordSize + 1];
    const std::string where = "command " + std::to_string(i) + " (id " + std::to_string(id) + ")";
    if (arguments > kMaxArgumentsPerCommand) {
      problem = where + " has " + std::to_string(arguments) + " arguments";
      return false;
    }
    if (arguments < minimumRecords(id)) {
      problem = where + " has too few arguments";
      return false;
    }
    const size_t size = static_cast<size_t>(arguments) * kArgumentRecordSize;
    // `used` never exceeds `argumentBytes`, so the subtraction cannot wrap.
    if (size > argumentBytes - used) {
      problem = where + ": its arguments run past the argument section";
      return false;
    }
    const uint8_t* first = records + used;
    used += size;
    // An id without a definition has 0 descriptors, so its first argument record is refused below,
    // while the same command without arguments passes.
    const size_t descriptors = id < definitions.size() ? definitions[id].arguments.size() : 0;
    for (int position = 1; position <= arguments; ++position) {
      const uint8_t* record = first + (position - 1) * kArgumentRecordSize;
      const std::string which = where + " argument " + std::to_string(position);
      if (recordDescriptor(record) >= descriptors) {
        problem = which + " names descriptor " + std::to_string(recordDescriptor(record)) + " of " +
                  std::to_string(descriptors);
        return false;
      }
      if (isJumpTargetRecord(id, position)) {
        // For a jump the length field is a command number, so the last valid target is count - 1.
        if (recordLength(record) >= count) {
          problem = which + ": jump target " + std::to_string(recordLength(record)) + " is outside the script";
          return false;
        }
      } else if (!isMarkRecord(id, position)) {
        // Summed in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
        // pass. An empty expression right at the end of the section is allowed.
        if (static_cast<uint64_t>(recordOffset(record)) + recordLength(record) > expressionSize) {
          problem = which + ": expression outside the expression section";
          return false;
        }
      }
    }
    loaded.commandIds[i] = id;
    loaded.argumentCounts[i] = arguments;
    loaded.argumentRecords[i] = first;
    loaded.lines[i] = readU32LE(lines + i * 4);
    loaded.handlers[i] = pauseGate;
    loaded.handlers[count + i] = handlerFor(rt, id);
  }

  ScriptBody& body = loaded.body;
  body.commandCount = static_cast<int32_t>(count);
  body.handlers[0] = loaded.handlers.data();
  body.handlers[1] = loaded.handlers.data() + count;
  body.argumentCounts = loaded.argumentCounts.data();
  body.argumentRecords = loaded.argumentRecords.data();
  body.expressions = image + layout.sectionOffset[kSectionExpressions];
  body.expressionSize = expressionSize;
  body.lines = loaded.lines.data();
  body.commandIds = loaded.commandIds.data();
  return true;
}

// The text of a label argument, evaluated with the evaluator in load mode. False
// when the text cannot be known before the command runs (it reads a variable).
bool evaluateLabelText(Runtime& rt, const uint8_t* code, uint32_t length, std::vector<char>& buffer,
                       std::string& text) {
  const int32_t written = evaluateString(rt, buffer.data(), code, length, kValueString);
  const EvaluatorState& evaluator = rt.script.evaluator;
  // Both flags are tested before `written` is used, so a failed evaluation never supplies a text
  // length.
  if (evaluator.loadModeFailed || evaluator.failed) return false;
  text.assign(buffer.data(), static_cast<size_t>(written));
  return true;
}

// GOTO: the first record's length becomes 0x10000000 + label index. GOSUB: bytes
// 2..3 of each descriptor-0 record become the label index (0 = look up by name).
// Either way the label is also kept per command in resolvedLabels, whatever its
// index.
void resolveLabelReferences(Runtime& rt, LoadedScriptBody& loaded) {
  ScriptBody& body = loaded.body;
  std::string text;
  std::vector<char> buffer;
  // -1 marks a command without a known label, which keeps it apart from label 0.
  loaded.resolvedLabels.assign(static_cast<size_t>(body.commandCount), -1);
  body.resolvedLabels = loaded.resolvedLabels.data();
  for (int32_t i = 0; i < body.commandCount; ++i) {
    const uint8_t id = body.commandIds[i];
    if (id != kCommandGoto && id != kCommandGosub) continue;
    // The records lie in `loaded.image`, which is writable; only the body's view of them is const.
    // The references are patched in place there.
    auto* first = const_cast<uint8_t*>(body.argumentRecords[i]);
    for (int position = 1; position <= body.argumentCounts[i]; ++position) {
      uint8_t* record = first + (position - 1) * kArgumentRecordSize;
      if (id == kCommandGoto && position > 1) break;
      if (id == kCommandGosub) {
        if (recordDescriptor(record) != 0) continue;
        // Clears the value type and assign operator bytes the file stored here. Otherwise, when
        // one of the `continue`s below leaves the label unresolved, they would be taken for a
        // label index.
        writeU16LE(record + 2, 0);
      }
      if (buffer.empty()) buffer.resize(kTextBufferSize);
      const uint8_t* code = body.expressions + recordOffset(record);
      if (!evaluateLabelText(rt, code, recordLength(record), buffer, text)) continue;
      const int32_t label = findLabel(rt, text);
      if (label < 0) continue;
      // A GOSUB with several descriptor-0 records keeps the last label that resolved.
      loaded.resolvedLabels[static_cast<size_t>(i)] = label;
      // A GOTO to label 5 gets length 0x10000005. For GOSUB, label 0 writes the same 0 as an
      // unresolved name, and a label above 65535 does not fit and leaves the 0; in both cases only
      // `resolvedLabels` tells the index.
      if (id == kCommandGoto) writeU32LE(record + 4, kResolvedLabelBase + static_cast<uint32_t>(label));
      else if (label <= 0xFFFF) writeU16LE(record + 2, static_cast<uint16_t>(label));
    }
  }
}

// Prepares every expression record that can be prepared. Runs after the label
// references are resolved: a resolved GOTO record no longer holds an expression.
void prepareExpressions(LoadedScriptBody& loaded) {
  ScriptBody& body = loaded.body;
  size_t recordCount = 0;
  loaded.firstRecordNumbers.resize(static_cast<size_t>(body.commandCount));
  for (int32_t i = 0; i < body.commandCount; ++i) {
    // Records are numbered through the whole script: argument counts of 2, 0 and 3 give first
    // numbers 0, 2 and 2, so the third argument of command 2 is record 4.
    loaded.firstRecordNumbers[static_cast<size_t>(i)] = static_cast<uint32_t>(recordCount);
    recordCount += body.argumentCounts[i];
  }
  // Holds indexes into `preparedList` rather than pointers, because the list can move while it
  // grows.
  std::vector<int32_t> expressionOfRecord(recordCount, -1);
  for (int32_t i = 0; i < body.commandCount; ++i) {
    const uint8_t id = body.commandIds[i];
    const uint8_t* first = body.argumentRecords[i];
    for (int position = 1; position <= body.argumentCounts[i]; ++position) {
      const uint8_t* record = first + (position - 1) * kArgumentRecordSize;
      if (isJumpTargetRecord(id, position) || isMarkRecord(id, position)) continue;
      const uint64_t end = static_cast<uint64_t>(recordOffset(record)) + recordLength(record);
      // buildBody checked these ranges, but resolved GOTO records have changed since: a length of
      // 0x10000005 lies past the end of any expression section under 256 MiB, so such a record is
      // skipped here.
      if (end > body.expressionSize) continue;
      PreparedExpression prepared;
      if (!prepareExpression(body.expressions + recordOffset(record), recordLength(record), loaded.preparedSteps,
                             loaded.preparedTexts, prepared)) {
        continue;
      }
      const size_t number = loaded.firstRecordNumbers[static_cast<size_t>(i)] + static_cast<size_t>(position - 1);
      expressionOfRecord[number] = static_cast<int32_t>(loaded.preparedList.size());
      loaded.preparedList.push_back(prepared);
    }
  }
  // `preparedSteps` is shared by all expressions and has stopped growing, so each `firstStep`
  // index can now become a pointer. `preparedList` must not grow after this either, since the loop
  // below takes addresses of its entries. Records that could not be prepared keep null.
  for (PreparedExpression& prepared : loaded.preparedList) {
    prepared.steps = loaded.preparedSteps.data() + prepared.firstStep;
  }
  loaded.preparedByRecord.assign(recordCount, nullptr);
  for (size_t r = 0; r < recordCount; ++r) {
    if (expressionOfRecord[r] >= 0) loaded.preparedByRecord[r] = &loaded.preparedList[expressionOfRecord[r]];
  }
  body.firstRecordNumbers = loaded.firstRecordNumbers.data();
  body.preparedExpressions = loaded.preparedByRecord.data();
}

// Rebinds each command whose arguments allow a shorter handler than its id's.
void bindInstanceHandlers(const Runtime& rt, LoadedScriptBody& loaded) {
  const int32_t count = loaded.body.commandCount;
  // Allocated before the first handler is replaced, so a failure here leaves the table from
  // buildBody intact. Only the second half of `handlers` is rewritten; the pauseGate half stays as
  // it is.
  loaded.instanceOperands.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    loaded.handlers[static_cast<size_t>(count + i)] =
        instanceHandlerFor(rt, loaded.body, i, loaded.instanceOperands[static_cast<size_t>(i)]);
  }
  loaded.body.instanceOperands = loaded.instanceOperands.data();
}

}  // namespace

// Returns 1 when the body is ready and 0 otherwise. The result stays in the slot, so each script
// is attempted once: later calls answer from `failed` without reading the file again.
int loadScriptBody(Runtime& rt, uint32_t scriptNumber) {
  auto& bodies = rt.script.compiled.bodies;
  if (scriptNumber >= bodies.size()) return 0;
  auto& slot = bodies[scriptNumber];
  if (slot) return slot->failed ? 0 : 1;
  slot = std::make_unique<LoadedScriptBody>();
  LoadedScriptBody& loaded = *slot;
  // Set before any work, so every early return leaves the slot marked as failed. Until the last
  // step succeeds, loadedScriptBody also returns null for this script.
  loaded.failed = true;

  const std::string name = scriptBodyFileName(scriptNumber);
  FileImage image;
  if (loadFile(rt, image, name, false) != kLoadOk) return 0;
  loaded.image = std::move(image.data);

  BodyLayout layout;
  std::string problem;
  if (!readBodyLayout(loaded.image.data(), loaded.image.size(), layout, problem)) {
    reportDamagedFile(rt, name, problem);
    return 0;
  }
  // Must run once only, after the layout is known: a second XOR with the same key would scramble
  // the sections again.
  scrambleBodySections(loaded.image.data(), layout, rt.script.compiled.bodyKey);
  try {
    if (!buildBody(rt, loaded, layout, problem)) {
      loaded.body = ScriptBody{};
      reportDamagedFile(rt, name, problem);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    loaded.body = ScriptBody{};
    reportOutOfMemory(rt);
    return 0;
  }
  // Remembers an earlier stop, so that only one raised while the labels are evaluated fails this
  // load. The evaluator mode is put back before that test, so the early return cannot leave load
  // mode on.
  const bool stoppedBefore = rt.app.stop;
  setEvaluatorMode(rt, false);
  resolveLabelReferences(rt, loaded);
  setEvaluatorMode(rt, true);
  if (rt.app.stop && !stoppedBefore) return 0;  // a label argument's code is damaged (reported)
  try {
    prepareExpressions(loaded);
    bindInstanceHandlers(rt, loaded);  // rebinds nothing when it cannot allocate
  } catch (const std::bad_alloc&) {
    // The general evaluator serves every expression, each id's handler every command.
    loaded.body.preparedExpressions = nullptr;
  }
  // Comes after the body is complete; a nonzero result leaves the slot failed although its records
  // were accepted.
  if (initialiseVariables(rt, 2, scriptNumber) != 0) return 0;
  loaded.failed = false;
  return 1;
}

// Only looks the body up and never loads it: null means out of range, not yet attempted, still
// loading or failed. The pointer leads into the slot's own object and lasts as long as that does.
const ScriptBody* loadedScriptBody(const Runtime& rt, uint32_t scriptNumber) {
  const auto& bodies = rt.script.compiled.bodies;
  if (scriptNumber >= bodies.size() || !bodies[scriptNumber] || bodies[scriptNumber]->failed) return nullptr;
  return &bodies[scriptNumber]->body;
}

}  // namespace tamsel
