/*
 * Answers script reads of system variables from the executor: the running task's slots, the script
 * timers and the root of the task tree. Parameter and result reads go through two lookups that
 * turn the call depth and a 1-based element into a slot pointer, or null when there is none. The
 * readers turn that null into 0, 0.0 or an empty text.
 */
#include "script/task_variables.h"

#include <string_view>

#include "graphics/node_tree.h"
#include "script/executor.h"
#include "shared/text_format.h"

namespace tamsel {
namespace {

bool isSlot(int64_t element) { return element >= 1 && element <= kParameterSlots; }

// The slot `element` of the parameters of the current call level.
const ParameterSlot* parameterSlot(Runtime& rt, int64_t element) {
  const ScriptTask* task = currentTask(rt);
  if (!task || !isSlot(element)) return nullptr;
  return &task->parameters[task->callDepth][element - 1];
}

// Results come back from the level above the current one.
const ParameterSlot* resultSlot(Runtime& rt, int64_t element) {
  const ScriptTask* task = currentTask(rt);
  // Level 0 reads results[1]. The deepest level has none above it, and without the last test the
  // index would reach row kNestingLevels.
  if (!task || !isSlot(element) || task->callDepth + 1 >= kNestingLevels) return nullptr;
  return &task->results[task->callDepth + 1][element - 1];
}

}  // namespace

int64_t scriptTimerValue(Runtime& rt, int64_t element) {
  if (element < 1 || element > kScriptTimerCount) return 0;
  const ScriptTimer& timer = rt.script.executor.timers[element - 1];
  // A running timer is measured up to now, a stopped one up to the moment it stopped: base 1000
  // and stoppedAt 4500 keep giving 3500.
  const uint32_t end = timer.running ? platformNow(rt.platform) : timer.stoppedAt;
  return static_cast<int64_t>(end - timer.base);
}

int64_t innermostLoopCounter(Runtime& rt, int64_t) { return innermostLoopCounterOf(currentTask(rt)); }

int64_t integerParameter(Runtime& rt, int64_t element) {
  const ParameterSlot* slot = parameterSlot(rt, element);
  return slot ? slot->integer : 0;
}

double realParameter(Runtime& rt, int64_t element) {
  const ParameterSlot* slot = parameterSlot(rt, element);
  return slot ? slot->real : 0.0;
}

size_t textParameter(Runtime& rt, int64_t element, char* out, size_t capacity) {
  const ParameterSlot* slot = parameterSlot(rt, element);
  return copyText(slot ? std::string_view(slot->text) : std::string_view(), out, capacity);
}

int64_t integerResult(Runtime& rt, int64_t element) {
  const ParameterSlot* slot = resultSlot(rt, element);
  return slot ? slot->integer : 0;
}

double realResult(Runtime& rt, int64_t element) {
  const ParameterSlot* slot = resultSlot(rt, element);
  return slot ? slot->real : 0.0;
}

size_t textResult(Runtime& rt, int64_t element, char* out, size_t capacity) {
  const ParameterSlot* slot = resultSlot(rt, element);
  return copyText(slot ? std::string_view(slot->text) : std::string_view(), out, capacity);
}

// Start parameters belong to the task, not to a call level, so callDepth plays no part and every
// level reads the same values.
int64_t integerStartParameter(Runtime& rt, int64_t element) {
  const ScriptTask* task = currentTask(rt);
  return task && isSlot(element) ? task->startIntegers[element - 1] : 0;
}

double realStartParameter(Runtime& rt, int64_t element) {
  const ScriptTask* task = currentTask(rt);
  return task && isSlot(element) ? task->startReals[element - 1] : 0.0;
}

size_t textStartParameter(Runtime&, int64_t, char* out, size_t capacity) { return copyText({}, out, capacity); }

// Needs both a current node and a current task; with either one absent the name is empty.
size_t runningTaskName(Runtime& rt, int64_t, char* out, size_t capacity) {
  const TreeNode* node = rt.script.executor.currentNode;
  return copyText(node && currentTask(rt) ? std::string_view(node->name) : std::string_view(), out, capacity);
}

// Asks for no current task, so it also answers outside a task's turn.
int64_t rootTaskCount(Runtime& rt, int64_t) {
  const TreeNode* root = rt.script.executor.taskRoot;
  return root ? root->childCount : 0;
}

}  // namespace tamsel
