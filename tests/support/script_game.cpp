/*
 * Builds small compiled games in memory and plays them in a headless runtime. Commands collect in
 * a script body whose argument records point by offset and length into one shared pool of
 * expression bytes; IF, ELSEIF and LOOP start with zero jump targets that later calls fill in.
 * start() writes all definitions, variables, labels and bodies into a temporary folder, starts a
 * runtime on it and puts the two test handlers in place, so the game must be complete before that
 * call. What PROBE sees reaches the game through one pointer shared by the whole process, so
 * probes go to the game started last.
 */
#include "support/script_game.h"

#include <gtest/gtest.h>

#include "app/lifecycle.h"
#include "app/frame.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "graphics/node_tree.h"
#include "script/compiled_load.h"
#include "script/executor.h"
#include "script/variable_store.h"

namespace tamsel::test {
namespace {

constexpr uint8_t N = kArgumentNumeric;
constexpr uint8_t S = kArgumentString;
constexpr uint8_t R = kArgumentRaw;
constexpr uint8_t U = kArgumentUnread;

// Command handlers are plain functions that receive only the Runtime, so the list to fill is
// reached through this pointer. start() sets it and the destructor clears it; while it is null,
// PROBE still succeeds but records nothing.
std::vector<Probe>* activeProbes = nullptr;

int probeCommand(Runtime& rt) {
  if (readArguments(rt, kProbeId) != 0) return -1;
  Probe probe;
  // Without a current node the task name stays empty.
  if (const TreeNode* node = rt.script.executor.currentNode) probe.task = node->name;
  probe.frame = rt.app.frameNumber;
  probe.time = platformNow(rt.platform);
  probe.value = argumentInteger(rt, 0);
  probe.text = std::string(argumentText(rt, 1));
  if (activeProbes) activeProbes->push_back(probe);
  return 0;
}

int setCommand(Runtime& rt) {
  if (readArguments(rt, kSetId) != 0) return -1;
  // Argument 0 is read as a reference, not as a number: its expression yields the variable and the
  // element to store into.
  const VariableRef target = argumentReference(rt, 0);
  storeInteger(rt, target.number, target.element, argumentInteger(rt, 1));
  return 0;
}

// Binds the test commands in the table and in every body loaded so far.
void bindTestCommands(Runtime& rt) {
  // The table entry alone is not enough: a loaded body carries handler pointers of its own, which
  // the loop below replaces.
  rt.commands.handlers[kProbeId] = probeCommand;
  rt.commands.handlers[kSetId] = setCommand;
  for (auto& loaded : rt.script.compiled.bodies) {
    if (!loaded || loaded->failed) continue;
    const size_t count = loaded->commandIds.size();
    for (size_t i = 0; i < count; ++i) {
      const uint8_t id = loaded->commandIds[i];
      // The handler replaced for command i sits at count + i. In a body of 5 commands, a PROBE at
      // index 2 is bound through handlers[7]; the first 5 entries are left as they are.
      if (id == kProbeId || id == kSetId) loaded->handlers[count + i] = rt.commands.handlers[id];
    }
  }
}

// Names count from 1 whatever the position: numbered(4, 10, "int", N) fills positions 4 to 13 with
// int1 to int10. Entries already in `into` outside that range are kept.
std::vector<ArgumentDescriptor> numbered(int first, int count, const char* prefix, uint8_t kind,
                                         std::vector<ArgumentDescriptor> into = {}) {
  // The list only grows here; a gap before `first` is filled with unread entries, so later
  // positions keep their numbers.
  if (into.size() < static_cast<size_t>(first + count)) into.resize(first + count, {"reserved", U, 0});
  for (int i = 0; i < count; ++i) into[first + i] = {prefix + std::to_string(i + 1), kind, 0};
  return into;
}

}  // namespace

// --- ScriptText ---------------------------------------------------------------------

int ScriptText::add(uint8_t id, std::vector<ArgumentRecordData> records) {
  CommandInstance command;
  command.id = id;
  command.arguments = std::move(records);
  // Lines count from 1 within each script, one per command, including the ELSE and IFEND commands
  // the structured helpers add.
  command.line = nextLine_++;
  body.commands.push_back(std::move(command));
  return size() - 1;
}

// Appends the bytes to the shared pool at once, even if the record is never used. With 12 bytes in
// the pool and 4 bytes of code, the record gets offset 12 and length 4, and the next one starts at
// 16.
ArgumentRecordData ScriptText::value(uint8_t descriptor, const Expression& code, uint8_t valueType) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  record.valueType = valueType;
  // Must be read before the insert below, which moves the end of the pool.
  record.offset = static_cast<uint32_t>(body.expressions.size());
  record.length = code.size();
  body.expressions.insert(body.expressions.end(), code.bytes.begin(), code.bytes.end());
  return record;
}

ArgumentRecordData ScriptText::text(uint8_t descriptor, const std::string& literal) {
  return value(descriptor, Expression().text(literal), kValueString);
}

ArgumentRecordData ScriptText::target(uint8_t descriptor, uint32_t index) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  // A jump target has no expression; the command index travels in the length field.
  record.length = index;
  return record;
}

void ScriptText::setTarget(int command, int position, uint32_t index) {
  // `position` counts the records of this command, not descriptor numbers. at() throws for a
  // command or position that does not exist.
  body.commands.at(command).arguments.at(position - 1).length = index;
}

// Both targets start as 0. Record 2 is filled by the next elseIf() or elseBranch(), record 3 by
// endIf(); an IF without further branches keeps 0 in record 2.
int ScriptText::beginIf(const Expression& condition) {
  const int command = add(kCommandIf, {value(0, condition), target(1, 0), target(2, 0)});
  lastBranch_[command] = command;
  return command;
}

void ScriptText::elseIf(int ifCommand, const Expression& condition) {
  // The ELSE comes first, so that the branch before it leaves the block instead of running into
  // the next test. With IF at 0, one command at 1 and ELSE at 2, the ELSEIF lands at 3, and 3 goes
  // into the IF's record 2.
  add(kCommandElse);
  const int branch = add(kCommandElseIf, {value(0, condition), target(1, 0)});
  setTarget(lastBranch_.at(ifCommand), 2, branch);
  lastBranch_[ifCommand] = branch;
}

void ScriptText::elseBranch(int ifCommand) {
  add(kCommandElse);
  // size() is taken after the ELSE was added, so it names the command that comes next, the first
  // of the final branch.
  setTarget(lastBranch_.at(ifCommand), 2, size());
  // No branch may follow: with -1 stored, a further elseIf() or elseBranch() throws in
  // setTarget().
  lastBranch_[ifCommand] = -1;
}

void ScriptText::endIf(int ifCommand) {
  const int end = add(kCommandIfEnd);
  // Only the IF itself holds the end; ELSEIF has no third record.
  setTarget(ifCommand, 3, end);
  lastBranch_.erase(ifCommand);
}

int ScriptText::beginLoop(const Expression& count) { return add(kCommandLoop, {value(0, count), target(1, 0)}); }

// The target is the LOOPEND itself, not the command after it.
void ScriptText::endLoop(int loopCommand) { setTarget(loopCommand, 2, add(kCommandLoopEnd)); }

// --- ScriptGame ---------------------------------------------------------------------

ScriptGame::ScriptGame() {
  for (const CommandRow& row : commandCatalogue()) {
    // Descriptor lists start empty; the define() calls below replace whole entries, which must
    // exist by then. Commands not defined there keep their catalogue name without descriptors.
    commands.commands.push_back({*row.name ? row.name : "UNUSED" + std::to_string(row.id), {}});
  }
  define(11, "ELSEIF", {{"condition", N, 0}, {"next", U, 0}});
  define(12, "END", {{"code", N, 0}});
  define(28, "GOTO", {{"label", S, 0}});
  std::vector<ArgumentDescriptor> gosub = {{"label", S, 0}};
  gosub = numbered(1, 10, "int", N, gosub);
  gosub = numbered(11, 10, "real", R, gosub);
  // GOSUB ends up with 31 descriptors: the label at 0, integers at 1 to 10, reals at 11 to 20,
  // strings at 21 to 30.
  define(29, "GOSUB", numbered(21, 10, "str", S, gosub));
  define(30, "IF", {{"condition", N, 0}, {"next", U, 0}, {"end", U, 0}});
  define(32, "IFBREAK", {{"levels", N, 0}});
  define(33, "IFREDO", {{"levels", N, 0}});
  define(38, "LABELGET", {{"label", S, 0}, {"result", N, 0}, {"get", N, 0}});
  define(41, "LOOP", {{"count", N, 0}, {"end", U, 0}});
  define(42, "LOOPBREAK", {{"levels", N, 0}});
  define(43, "LOOPNEXT", {{"levels", N, 0}});
  // The innermost call runs first: integers take 0 to 9, reals 10 to 19, strings 20 to 29.
  define(62, "RETURN", numbered(20, 10, "str", S, numbered(10, 10, "real", R, numbered(0, 10, "int", N))));
  std::vector<ArgumentDescriptor> taskset = {{"path", S, 0}, {"enabled", N, 0}, {"running", N, 0}, {"priority", N, 0}};
  taskset = numbered(14, 10, "real", R, numbered(4, 10, "int", N, taskset));
  // Positions 0 to 23 are filled so far. Growing to 38 marks 24 to 37 as unread, and the lines
  // below then give 34, 35 and 37 a meaning; 36 stays reserved.
  taskset.resize(38, {"reserved", U, 0});
  taskset[34] = {"label", S, 0};
  taskset[35] = {"state", S, 0};
  taskset[37] = {"pass", N, 0};
  define(77, "TASKSET", taskset);
  define(78, "TASKEND", {{"path", S, 0}});
  std::vector<ArgumentDescriptor> taskget = numbered(2, 18, "selector", N, {{"path", S, 0}, {"result", N, 0}});
  define(79, "TASKGET", taskget);
  define(84, "ARRAYOP", {{"source", R, 0},  {"destination", R, 0}, {"delete", N, 0}, {"cut", N, 0},
                         {"start", N, 0},   {"count", N, 0},       {"convert", N, 0}, {"upper", N, 0},
                         {"mbupper", N, 0}, {"lower", N, 0},       {"mblower", N, 0}, {"fullwidth", N, 0},
                         {"halfwidth", N, 0}, {"resize", N, 0},    {"insert", N, 0},  {"remove", N, 0}});
  define(87, "WAIT", {{"frames", N, 0}, {"ms", N, 0}});
  define(kProbeId, "PROBE", {{"value", N, 0}, {"text", S, 0}});
  define(kSetId, "SET", {{"variable", N, 0}, {"value", N, 0}});

  for (int i = 0; i < kErrnoTextCount; ++i) commands.errnoTexts[i] = "errno";

  // System variables the tests read, declared as a game's variable file declares them.
  auto declare = [&](uint16_t number, uint8_t type, std::vector<uint32_t> dimensions) {
    VariableDefinition d;
    d.number = number;
    d.type = type;
    d.dimensions = std::move(dimensions);
    variables.definitions.push_back(d);
  };
  declare(1, kVariableInteger, {5});
  declare(48, kVariableInteger, {});
  for (uint16_t base : {50, 54, 58}) {
    declare(base, kVariableInteger, {11});
    declare(base + 1, kVariableReal, {11});
    declare(base + 2, kVariableString, {11});
  }
  declare(90, kVariableString, {});
  declare(91, kVariableInteger, {});
}

// Names are padded up to the number asked for, since a script's number is its position in the
// list: script(2) on a new game also lists script1.tms. A body exists only for numbers asked for.
// References returned earlier stay valid, because a map does not move its elements.
ScriptText& ScriptGame::script(uint32_t number) {
  while (scriptNames.size() <= number) scriptNames.push_back("script" + std::to_string(scriptNames.size()) + ".tms");
  return scripts_[number];
}

void ScriptGame::label(const std::string& name, uint32_t scriptNumber, int index, uint8_t ifDepth,
                       uint8_t loopDepth) {
  LabelEntry entry;
  entry.name = name;
  // A negative index means the current end, so the label names the command added next. With an
  // explicit index the script is not looked up, nor created.
  entry.commandIndex = index >= 0 ? index : script(scriptNumber).size();
  entry.scriptNumber = static_cast<uint16_t>(scriptNumber);
  entry.ifDepth = ifDepth;
  entry.loopDepth = loopDepth;
  labels.push_back(entry);
}

void ScriptGame::integerVariable(uint16_t number, int64_t initial, std::vector<uint32_t> dimensions) {
  VariableDefinition d;
  d.number = number;
  d.type = kVariableInteger;
  d.integerValue = initial;
  d.dimensions = std::move(dimensions);
  variables.definitions.push_back(d);
}

void ScriptGame::textVariable(uint16_t number, const std::string& initial, std::vector<uint32_t> dimensions) {
  VariableDefinition d;
  d.number = number;
  d.type = kVariableString;
  d.dimensions = std::move(dimensions);
  // A text's initial value is stored as a compiled string expression, while integerVariable()
  // stores its number directly.
  const Expression literal = Expression().text(initial);
  d.initialExpression.assign(literal.bytes.begin(), literal.bytes.end());
  variables.definitions.push_back(d);
}

void ScriptGame::define(int id, const std::string& name, std::vector<ArgumentDescriptor> descriptors) {
  commands.commands.at(id) = {name, std::move(descriptors)};
}

void ScriptGame::writeTo(const TempFolder& folder, const std::string& tmbin,
                         const std::string& configurationName) const {
  const std::string at = tmbin + "/";
  folder.write(at + configurationName, writeConfiguration(configuration));
  folder.write(at + "tme.tbn", writeErrorTexts(errors));
  folder.write(at + "tmc.tbn", writeCommandDefinitions(commands));
  ScriptTotalsFile totals;
  totals.variableCount = 1100;
  folder.write(at + "tmt.tbn", writeScriptTotals(totals));
  ScriptListFile list;
  for (size_t i = 0; i < scriptNames.size(); ++i) list.entries.push_back({static_cast<uint32_t>(i), scriptNames[i], {}});
  folder.write(at + "tmt_list.tbn", writeScriptList(list));
  folder.write(at + "tmv.tbn", writeVariables(variables));
  folder.write(at + "tml.tbn", writeLabels(buildLabelFile(labels)));
  for (const auto& [number, text] : scripts_) {
    std::string name = scriptBodyFileName(number);
    // Drops the folder part before the backslash, so that the body lands in the folder asked for.
    // If there is no backslash, npos + 1 wraps to 0 and the whole name is kept.
    folder.write(at + name.substr(name.find('\\') + 1), writeScriptBodyFile(text.body, scriptBodyKey()));
  }
}

bool ScriptGame::start() {
  write();
  rt_ = headlessRuntime(folder_.path());
  if (!rt_) return false;
  // From here on PROBE reports to this game, even if an earlier one is still alive.
  activeProbes = &probes_;
  const bool started = startUp(*rt_) == 0;
  // Binding needs the bodies that start-up loaded, so it comes afterwards; it also runs when
  // start-up failed, which only the result tells.
  bindTestCommands(*rt_);
  return started;
}

bool ScriptGame::frames(int count) {
  for (int i = 0; i < count; ++i) {
    // A body loaded during the previous frame missed the last binding, so it is repeated before
    // each frame.
    bindTestCommands(*rt_);
    if (runFrame(*rt_) != 0) return false;
  }
  return true;
}

std::vector<uint32_t> ScriptGame::codes() const {
  std::vector<uint32_t> result;
  // Before start() there is no runtime, and the list is empty.
  if (rt_) {
    for (const auto& m : rt_->errors.reported) result.push_back(m.code);
  }
  return result;
}

const std::vector<Probe>& ScriptGame::probes() const { return probes_; }

std::vector<int64_t> ScriptGame::probeValues() const {
  std::vector<int64_t> values;
  for (const Probe& p : probes_) values.push_back(p.value);
  return values;
}

// Reads element 0 from the live runtime, so start() must have created one.
int64_t ScriptGame::integer(uint16_t variable) const { return readInteger(*rt_, variable, 0); }
std::string ScriptGame::text(uint16_t variable) const { return readString(*rt_, variable, 0); }

ScriptGame::~ScriptGame() {
  // Clears the pointer only if it still leads here; a game started later keeps receiving its
  // probes.
  if (activeProbes == &probes_) activeProbes = nullptr;
}

void writeIdleGame(const TempFolder& folder, const std::string& tmbin, const std::string& configurationName) {
  ScriptGame game;
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  // The commands become LOOP 0, WAIT 1 and LOOPEND 2, with SYSTEM_START at 0. The WAIT inside
  // gives up one frame per round, so the endless loop never holds up a frame.
  const int loop = s.beginLoop(Expression().integer(-1));
  s.add(87, {s.value(0, 1)});
  s.endLoop(loop);
  game.writeTo(folder, tmbin, configurationName);
}

}  // namespace tamsel::test
