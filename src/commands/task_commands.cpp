/*
 * Task commands find a node in the task tree, by path or as the running task, and then start,
 * change, end or describe the script task it carries. TASKSET and TASKGET share one lookup, whose
 * null result has several meanings that the callers separate by the group flag and the stop flag.
 * The executor holds the tree and the running task; label jumps and the state text do the work on
 * a task's position and stacks.
 */
#include "commands/task_commands.h"

#include <string>

#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "commands/task_state_text.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "script/executor.h"
#include "script/variable_store.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {


// Also the value the operator of argument 3 works on for a new task: adding 4 gives 5, subtracting
// 5 gives 1.
constexpr int kNewTaskPriority = 1;

// Argument 0 as a normalised task path: 1 a group, 0 a task, -1 after a report.
int taskPath(Runtime& rt, std::string& path) {
  return resolvePath(rt, argumentText(rt, 0), treeBasePath(rt, TreeBase::Tasks), false, path);
}

// The task of argument 0, or the running task without it. Null when there is no
// such task (`path` then says which) or after a report (stop flag).
TreeNode* targetTask(Runtime& rt, std::string& path, int& group) {
  // Callers must test `group` before they treat null as a missing task: 1 is a group path, -1 a
  // reported error, and 0 with the stop flag clear means no such task.
  group = 0;
  if (!hasArgument(rt, 0)) return rt.script.executor.currentNode;
  group = taskPath(rt, path);
  if (group != 0) return nullptr;
  return findNode(rt, rt.script.executor.taskRoot, path, kMatchNonGroup);
}

// The priority operator: set, add; subtract, multiply and divide never give less
// than 1; dividing by 0 changes nothing.
int64_t combinePriority(uint8_t op, int64_t current, int64_t operand) {
  // Sums, differences and products use unsigned arithmetic because signed overflow is undefined in
  // C++; they wrap instead. Set and add return directly and may give 0 or less. The others end at
  // the floor of 1: 3 minus 5 gives 1, and 1 divided by 2 gives 0 and so 1.
  int64_t result = current;
  switch (op) {
    case 0: return operand;
    case 1: return static_cast<int64_t>(static_cast<uint64_t>(current) + static_cast<uint64_t>(operand));
    case 2: result = static_cast<int64_t>(static_cast<uint64_t>(current) - static_cast<uint64_t>(operand)); break;
    case 3: result = static_cast<int64_t>(static_cast<uint64_t>(current) * static_cast<uint64_t>(operand)); break;
    case 4:
      if (operand == 0) return current;
      // Dividing the smallest 64-bit value by -1 overflows, so that divisor is handled as an
      // unsigned negation.
      result = operand == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(current)) : current / operand;
      break;
    default: return current;
  }
  return result <= 0 ? 1 : result;
}

void applyPriority(Runtime& rt, TreeNode* node) {
  const ArgumentPosition* priority = argumentAt(rt, 3);
  // The node is moved with its new priority instead of having the field assigned, so the tree can
  // place it accordingly. Without argument 3 it is not moved.
  if (priority) moveNode(node, combinePriority(priority->assignOperator, node->priority, priority->integer));
}

// Argument 34: the task starts at the label with fresh start parameters.
int startAtLabel(Runtime& rt, ScriptTask& task) {
  // The label is looked up before the task is touched, so an unknown one leaves its position and
  // parameters alone.
  const int32_t label = findLabelOrReport(rt, argumentText(rt, 34));
  if (label < 0) return -1;
  if (jumpToLabel(rt, task, label, false) != 0) return -1;
  for (int i = 0; i < kParameterSlots; ++i) {
    // Slot i takes its integer from argument 4 + i and its real from 14 + i. All slots are
    // rewritten, so values from an earlier start do not remain.
    task.startIntegers[i] = argumentInteger(rt, 4 + i);
    task.startReals[i] = 0.0;
    if (const ArgumentPosition* real = argumentAt(rt, 14 + i)) {
      // A raw argument is evaluated as a real to keep its fraction; other kinds already hold an
      // integer, which is converted.
      task.startReals[i] = real->kind == kArgumentRaw ? evaluateArgumentReal(rt, 14 + i)
                                                      : static_cast<double>(real->integer);
    }
  }
  return 0;
}

bool isMainTask(const TreeNode* node) {
  // Group nodes are excluded before the payload is looked at, and a null node gives false.
  return node && !node->isGroup && node->payloadAs<ScriptTask>() && node->payloadAs<ScriptTask>()->isMainTask;
}

std::string_view scriptName(const Runtime& rt, uint32_t number) {
  const auto& names = rt.script.compiled.scriptNames;
  // A number beyond the list gives an empty name instead of reading past its end.
  return number < names.size() ? std::string_view(names[number]) : std::string_view();
}

}  // namespace

int commandTaskSet(Runtime& rt) {
  if (readArguments(rt, kCommandTaskSet) != 0) return -1;
  std::string path;
  int group = 0;
  TreeNode* node = targetTask(rt, path, group);
  if (group < 0 || rt.app.stop) return -1;
  if (group == 1) {
    reportAt(rt, kGroupPathCode, true, commandName(rt, kCommandTaskSet), argumentText(rt, 0));
    return -1;
  }
  if (node) {
    applyPriority(rt, node);
  } else {
    // Only a start label can bring a task into being; any other change to a missing task is an
    // error.
    if (!hasArgument(rt, 34)) {
      reportAt(rt, kNoSuchTaskCode, true, commandName(rt, kCommandTaskSet), argumentText(rt, 0));
      return -1;
    }
    const ArgumentPosition* priority = argumentAt(rt, 3);
    const int64_t initial = priority ? combinePriority(priority->assignOperator, kNewTaskPriority, priority->integer)
                                     : kNewTaskPriority;
    node = createTaskNode(rt, path, initial);
    if (!node) return -1;
  }
  ScriptTask& task = *node->payloadAs<ScriptTask>();
  // The label comes first, then the two flags, then the state text. A state text therefore
  // replaces the position and stacks the label jump left, while the start parameters stay.
  if (hasArgument(rt, 34) && startAtLabel(rt, task) != 0) return -1;
  if (const ArgumentPosition* enabled = argumentAt(rt, 1)) task.enabled = static_cast<uint8_t>(enabled->integer);
  if (const ArgumentPosition* running = argumentAt(rt, 2)) task.running = static_cast<uint8_t>(running->integer);
  if (hasArgument(rt, 35) && restoreTaskState(rt, task, argumentText(rt, 35), kCommandTaskSet) != 0) return -1;
  if (hasArgument(rt, 37)) {
    rt.app.anotherPassRequest = 1;
    applyPriority(rt, node);
  }
  return 0;
}

int commandTaskEnd(Runtime& rt) {
  if (readArguments(rt, kCommandTaskEnd) != 0) return -1;
  const std::string_view name = commandName(rt, kCommandTaskEnd);
  TreeNode* node = rt.script.executor.currentNode;
  if (hasArgument(rt, 0)) {
    std::string path;
    const int group = taskPath(rt, path);
    if (group < 0) return -1;
    // The path's form decides what may match, so a group and a task are not taken for each other.
    node = findNode(rt, rt.script.executor.taskRoot, path, group == 1 ? kMatchGroup : kMatchNonGroup);
    if (rt.app.stop) return -1;
    if (!node) {
      if (group == 1) reportAt(rt, kNoSuchGroupCode, true, path);
      else reportAt(rt, kNoSuchTaskCode, true, name, argumentText(rt, 0));
      return -1;
    }
  }
  // Checked after the lookup, so it covers a named task as well as the running one that is meant
  // without argument 0.
  if (!node || isMainTask(node)) {
    reportAt(rt, kEndsMainTaskCode, true, name);
    return -1;
  }
  return endTaskNode(rt, node) ? -1 : 0;
}

int commandTaskGet(Runtime& rt) {
  if (readArguments(rt, kCommandTaskGet) != 0) return -1;
  std::string path;
  int group = 0;
  TreeNode* node = targetTask(rt, path, group);
  if (group < 0 || rt.app.stop) return -1;
  // Read before the node is tested, because a missing task also answers: selector 2 then gives the
  // empty result instead of 1.
  const VariableRef target = argumentReference(rt, 1);
  if (!node || node->isGroup) {
    storeResultEmpty(rt, target);
    return rt.app.stop ? -1 : 0;
  }
  const ScriptTask& task = *node->payloadAs<ScriptTask>();
  const bool running = node == rt.script.executor.currentNode;
  // For a task that is not running, `pc` is taken as one past its last command. The running task's
  // command comes from the executor.
  const int32_t command = running ? rt.script.executor.currentCommand : task.pc - 1;
  // Call levels count from 1, so level 1 is the outermost call. With no call open, the selectors
  // that use it fall back to the task's own script and line.
  const CallLevel* outermost = task.callDepth > 0 ? &task.callLevels[1] : nullptr;
  const uint32_t line = commandLine(task, command);

  auto integer = [&](int64_t value) { storeResultInteger(rt, target, value); };
  auto text = [&](std::string_view value) { storeResultText(rt, target, value); };
  // The order of this chain decides which selector wins, and it is not numeric: 9 comes before 8,
  // and 7 after 18.
  if (hasArgument(rt, 2)) integer(1);
  else if (hasArgument(rt, 3)) integer(task.enabled);
  else if (hasArgument(rt, 4)) integer(task.running);
  else if (hasArgument(rt, 5)) integer(node->priority);
  else if (hasArgument(rt, 6)) text(scriptName(rt, task.scriptNumber));
  else if (hasArgument(rt, 9)) text(scriptName(rt, outermost ? outermost->returnScript : task.scriptNumber));
  else if (hasArgument(rt, 8)) integer(line);
  else if (hasArgument(rt, 11)) integer(outermost ? outermost->line : line);
  else if (hasArgument(rt, 12)) integer(task.messageMark[0]);
  else if (hasArgument(rt, 13)) integer(task.messageMark[1]);
  else if (hasArgument(rt, 16)) integer(task.ifDepth);
  else if (hasArgument(rt, 17)) integer(task.callDepth);
  else if (hasArgument(rt, 18)) integer(task.loopDepth);
  else if (hasArgument(rt, 7)) integer(task.scriptNumber);
  else if (hasArgument(rt, 10)) integer(outermost ? outermost->returnScript : task.scriptNumber);
  else if (hasArgument(rt, 19)) text(encodeTaskState(rt, task));
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
