#pragma once
// What the compiled-file loaders keep for the run: command definitions, script
// names, labels, the variable-definition image and the loaded script bodies.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "script/compiled_files.h"
#include "script/compiled_format.h"
#include "script/prepared_expression.h"

namespace tamsel {

constexpr int kParameterSlots = 10;  // parameters and results per call level, start parameters

// Where GOSUB or RETURN takes the value of one slot from, by the kind of its
// argument's descriptor: integers of numeric arguments and texts are evaluated in
// record order, as the argument reader evaluates them; integers of raw arguments
// and reals afterwards, in slot order.
enum class SlotSource : uint8_t { None, Integer, LaterInteger, Real, Text };

// What the handler chosen for one command instance (see instanceHandlerFor) reads
// of its arguments, decoded when the body loads so that it takes one indexed load
// to reach.
struct InstanceOperands {
  const PreparedExpression* expression = nullptr;  // LET: the value; IF: the condition
  uint32_t variable = 0;                           // LET: the scalar target
  // LET of a text: the literal assigned, or null when `textSource` (a scalar
  // variable) is.
  const std::string* text = nullptr;
  uint32_t textSource = 0;
  uint8_t assignOperator = 0;                      // LET: as applyIntegerOperator takes it
  // LET of a chain: the steps its quick path runs and the operator it applies
  // with their value. `x = x + e` runs as `x += e`, the chain without its last step.
  const PreparedStep* chainSteps = nullptr;
  uint16_t chainStepCount = 0;
  uint8_t chainOperator = 0;
  bool closesAtIfEnd = false;                      // IF: no ELSEIF or ELSE, and an IFEND ends it
  int32_t next = 0;                                // IF: its ELSEIF or ELSE, 0 for none
  int32_t end = 0;                                 // IF: the end of its block
  // GOSUB: the label resolved when the body loaded. GOSUB and RETURN: the source
  // of each slot up to the highest one given, and the slots whose values come
  // in record order (positions of their records in firstPassPositions).
  int32_t label = -1;
  uint8_t slotCount = 0;
  SlotSource slotSources[kParameterSlots] = {};
  uint8_t slotPositions[kParameterSlots] = {};
  uint8_t firstPassCount = 0;
  uint8_t firstPassSlots[kParameterSlots] = {};
  // Every value is an integer of a numeric argument with a chain for its prepared
  // form, and the records come in slot order.
  bool onlyIntegerChains = false;
  // GOSUB and RETURN: the prepared forms of the command's records, in record order.
  const PreparedExpression* const* preparedRecords = nullptr;
};

// A loaded script as a task sees it: a small record of pointers into storage that
// lives until exit, copied into a task when it enters the script. Every array has
// `commandCount` entries.
//
// The loader guarantees: every argument count is at most 99; every record's
// descriptor index is below its command's descriptor count; every expression
// record (all but the jump-target records of IF, ELSEIF and LOOP and the mark of
// MSGEND, see script/compiled_format.h) lies inside the expression section; every
// jump target is below `commandCount`; IF has at least 3 records, ELSEIF, LOOP at
// least 2, GOTO and MSGEND at least 1. Command ids and label command indices are
// not checked against anything: a task must test its program counter.
struct ScriptBody {
  int32_t commandCount = 0;
  // [0]: the pause gate for every command; [1]: each command's handler (instanceHandlerFor).
  const CommandHandler* handlers[2] = {nullptr, nullptr};
  const uint8_t* argumentCounts = nullptr;
  const uint8_t* const* argumentRecords = nullptr;  // each command's first 12-byte ArgumentRecord
  const uint8_t* expressions = nullptr;             // the expression section
  uint32_t expressionSize = 0;
  const uint32_t* lines = nullptr;                  // source line of each command
  const uint8_t* commandIds = nullptr;
  // Per ArgumentRecord, in the order of the argument section: its expression in
  // prepared form, or null when it is not an expression or cannot be prepared.
  // A command's records start at firstRecordNumbers[command].
  const uint32_t* firstRecordNumbers = nullptr;
  const PreparedExpression* const* preparedExpressions = nullptr;
  // Per command; filled only for those with a handler of their own.
  const InstanceOperands* instanceOperands = nullptr;
  // Per command: the label a GOTO or GOSUB names with a text known when the body
  // loads, -1 for none.
  const int32_t* resolvedLabels = nullptr;
};

// The prepared form of the expression in record `position` (1-based) of command
// `command`, or null.
inline const PreparedExpression* preparedExpressionOf(const ScriptBody& body, int32_t command, int position) {
  if (!body.preparedExpressions) return nullptr;
  return body.preparedExpressions[body.firstRecordNumbers[command] + static_cast<uint32_t>(position - 1)];
}

// The storage behind one ScriptBody.
struct LoadedScriptBody {
  ScriptBody body;
  bool failed = false;  // the file was missing or damaged; the record stays empty
  std::vector<uint8_t> image;  // the whole file, unscrambled; records point into it
  std::vector<CommandHandler> handlers;  // 2 x commandCount
  std::vector<uint8_t> argumentCounts;
  std::vector<const uint8_t*> argumentRecords;
  std::vector<uint32_t> lines;
  std::vector<uint8_t> commandIds;
  std::vector<uint32_t> firstRecordNumbers;
  std::vector<PreparedStep> preparedSteps;
  PreparedTexts preparedTexts;
  std::vector<PreparedExpression> preparedList;
  std::vector<const PreparedExpression*> preparedByRecord;
  std::vector<InstanceOperands> instanceOperands;
  std::vector<int32_t> resolvedLabels;
};

struct CompiledState {
  ScriptBodyKey bodyKey{};

  // "tmbin\tmc.tbn"
  std::vector<CommandDefinition> commands;  // index = command id
  std::array<std::string, kErrnoTextCount> errnoTexts;
  std::array<uint8_t, kInputCodeMapSize> inputCodeMap{};

  // "tmbin\tmt.tbn"
  uint32_t variableCount = 0;   // the variable table has variableCount + 1 records
  uint32_t publishedCount = 0;  // offset 12, read by scripts as a system variable

  // "tmbin\tmt_list.tbn": index = script number
  std::vector<std::string> scriptNames;
  std::vector<std::unique_ptr<LoadedScriptBody>> bodies;

  // "tmbin\tmv.tbn" is kept whole in the variable store (VariableStore::definitions).

  // "tmbin\tml.tbn"
  std::vector<LabelEntry> labels;
  std::array<uint32_t, kLabelFirstIndexCount> labelFirstIndex{};
};

}  // namespace tamsel
