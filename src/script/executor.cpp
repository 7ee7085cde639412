/*
 * Gives the script tasks their turns and runs their commands through handler tables bound to each
 * script body. A pass walks the tree, settles a task's message and waits, then dispatches commands
 * until a handler, the stop flag or a bad program counter ends the turn. Handlers act on the same
 * task record and may jump, enter another script or end tasks in mid-pass, so ended nodes are only
 * unlinked and parked in `ended`; releaseEndedTasks frees them once no turn is in progress.
 */
#include "script/executor.h"

#include <cstdio>
#include <new>

#include "app/dialogs.h"
#include "commands/message_step.h"
#include "graphics/node_tree.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "script/compiled_files.h"
#include "script/compiled_load.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

constexpr uint32_t kCornerSampleInterval = 1024;
constexpr int kCornerMargin = 8;
constexpr uint8_t kAllCorners = 0x0F;

// Passed to destroyTree as the payload's release function. Only a non-group node owns a
// ScriptTask, so a group's payload is never deleted as one.
void releaseTask(void*, TreeNode* node) {
  if (!node->isGroup) delete node->payloadAs<ScriptTask>();
  node->payload = nullptr;
}

// The script file name of a task, for diagnostics on stderr.
std::string scriptFileUtf8(const Runtime& rt, const ScriptTask& task) {
  const auto& names = rt.script.compiled.scriptNames;
  if (task.scriptNumber < names.size()) return cp932ToUtf8(names[task.scriptNumber]);
  return "script " + std::to_string(task.scriptNumber);
}

// A program counter outside the script: a damaged script or one that runs off its
// end. Reported without a line, since no command stands there.
void reportOutsideScript(Runtime& rt, const ScriptTask& task, int32_t index) {
  std::fprintf(stderr, "tamsel: %s: command %d is outside the script's %d commands\n",
               scriptFileUtf8(rt, task).c_str(), index, task.body.commandCount);
  reportPlain(rt, kInconsistentScriptCode, true);
}

// The pointer in desktop coordinates: its place in the main window's client area
// moved by the window's desktop position. A backend without a display has no
// pointer a developer could move, so there the corner check never fires.
bool readDesktopPointer(Runtime& rt, int& x, int& y) {
  Platform& platform = rt.platform;
  if (!platformHasDisplay(platform)) return false;
  int clientX = 0;
  int clientY = 0;
  int windowX = 0;
  int windowY = 0;
  if (!platform.backend->input->pointerInWindow(platform, 0, clientX, clientY)) return false;
  if (!platform.backend->video->windowPosition(platform, 0, windowX, windowY)) return false;
  x = clientX + windowX;
  y = clientY + windowY;
  return true;
}

// Samples the pointer every 1024th command; once all four desktop corners have
// been visited, offers to stop the program (a way out of an endless loop).
void checkCorners(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  // The counter lives in the executor state, not in the task, so commands of different tasks add
  // up to one interval.
  if (++ex.commandCounter % kCornerSampleInterval != 0) return;
  int x = 0;
  int y = 0;
  if (!readDesktopPointer(rt, x, y)) return;
  // Corners may be visited in any order and with any delay: the bits 1, 2, 4 and 8 collect until
  // they make 15.
  ex.cornerBits |= cornerBit(x, y, rt.app.desktop.width, rt.app.desktop.height);
  if (ex.cornerBits != kAllCorners) return;
  // Cleared before the question, so after a "No" all four corners must be visited again.
  ex.cornerBits = 0;
  MessageBoxRequest request;
  const Language language = rt.app.language;
  request.titleUtf8 = engineText(EngineText::CornerExitTitle, language);
  request.textUtf8 = engineText(EngineText::CornerExitQuestion, language);
  request.icon = MessageBoxIcon::Information;
  request.ownerWindow = 0;
  request.buttons = {{1, engineText(EngineText::ButtonYes, language), true, false},
                     {2, engineText(EngineText::ButtonNo, language), false, true}};
  if (askQuestion(rt, request) == 1) rt.app.stop = true;
}

// Runs commands of the current task until a handler ends the turn or the program
// must stop. One loop for each debug mode keeps the corner check's test out of
// the other.
template <bool kDebug>
void dispatchCommands(Runtime& rt, ScriptTask& task) {
  ExecutorState& ex = rt.script.executor;
  while (!rt.app.stop) {
    const int32_t index = task.pc;
    // The unsigned comparison also catches a negative pc: -1 becomes 4294967295. An empty body has
    // no commands, so it fails here for every index. The body is read afresh on each round because
    // a handler may have entered another script.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(task.body.commandCount)) {
      ex.currentCommand = -1;
      reportOutsideScript(rt, task, index);
      break;
    }
    ex.currentCommand = index;
    // Advanced before the call, so that a jump made by the handler stays in force; advancing
    // afterwards would overwrite or shift its target.
    task.pc = index + 1;
    // Side 0 is taken only while the program is paused and not set to keep running. The choice is
    // made per command, so a change takes effect in the middle of a turn.
    const int side = rt.settings.keepRunningWhileInactive || !ex.paused ? 1 : 0;
    const int result = task.body.handlers[side][index](rt);
    if constexpr (kDebug) checkCorners(rt);
    if ((result & 0xFF) != 0) break;
  }
  ex.currentCommand = -1;
}

void dispatch(Runtime& rt, ScriptTask& task) {
  if (rt.settings.debugMode) {
    dispatchCommands<true>(rt, task);
  } else {
    dispatchCommands<false>(rt, task);
  }
}

// A null `node` gives false, so nothing counts as running before the first turn has set
// currentNode.
bool isAncestorOrSelf(const TreeNode* ancestor, const TreeNode* node) {
  for (; node; node = node->parent) {
    if (node == ancestor) return true;
  }
  return false;
}

// Stops every task of a removed subtree from getting another turn in this pass.
void disableTasks(TreeNode* node) {
  if (!node->isGroup) {
    if (auto* task = node->payloadAs<ScriptTask>()) task->enabled = task->running = 0;
    return;
  }
  for (TreeNode* child = node->firstChild; child; child = child->next) disableTasks(child);
}

}  // namespace

// Ended nodes were unlinked from the tree, so the two steps free separate nodes and none is freed
// twice.
ExecutorState::~ExecutorState() {
  for (TreeNode* node : ended) destroyTree(node, releaseTask, nullptr);
  destroyTree(taskRoot, releaseTask, nullptr);
}

// --- the tree --------------------------------------------------------------------------

int runTaskTree(Runtime& rt, TreeNode* node) {
  ExecutorState& ex = rt.script.executor;
  // Children are looked up by position each time because a handler may add or end nodes. With A,
  // B, C, if C runs at position 2 and ends A, position 1 holds C again, which lastPass turns away,
  // and position 0 then holds B. A position that no longer exists is skipped.
  for (int32_t i = node->childCount; i >= 1; --i) {
    TreeNode* child = childAt(node, i - 1);
    if (!child) continue;
    if (child->isGroup) {
      runTaskTree(rt, child);
      // The nested call returns 0 in every case, so the flags tell the outer levels to stop as
      // well.
      if (ex.heldAtGate || rt.app.stop) return 0;
      continue;
    }
    auto* task = child->payloadAs<ScriptTask>();
    if (!task || (task->enabled & task->running) == 0) continue;
    ex.currentTask = task;
    ex.currentNode = child;
    if (task->lastPass == rt.app.taskPassCounter) continue;
    task->lastPass = rt.app.taskPassCounter;

    if (task->inMessage) {
      advanceMessage(rt, *task);
      // A message that has just finished lets the task go on to its waits and commands in the same
      // turn.
      if (task->inMessage) continue;
    }
    // The count drops before it is tested, so a wait of 3 skips two turns and the third one runs
    // commands.
    if (task->waitFrames > 0) --task->waitFrames;
    // Zero means no wake time. The signed difference holds across a wrap of the 32-bit clock: with
    // a wake time of 0xFFFFFFF0 and a clock of 0x10 it is 32, so the time has come. This requires
    // waits shorter than 2^31 clock units.
    if (task->wakeTime != 0 && static_cast<int32_t>(platformNow(rt.platform) - task->wakeTime) >= 0) {
      task->wakeTime = 0;
    }
    if (task->waitFrames != 0 || task->wakeTime != 0) continue;

    dispatch(rt, *task);
    if (ex.heldAtGate || rt.app.stop) return 0;
  }
  return 0;
}

TreeNode* createTaskNode(Runtime& rt, std::string_view normalisedPath, int64_t priority) {
  // Allocated before the node, so a failure cannot leave a node without a task in the tree. Once
  // attached, the task belongs to the node and is deleted by releaseTask.
  auto* task = new (std::nothrow) ScriptTask;
  if (!task) {
    reportOutOfMemory(rt);
    return nullptr;
  }
  TreeNode* node = createNode(rt, rt.script.executor.taskRoot, normalisedPath, kMatchNonGroup, priority);
  if (!node) {
    delete task;
    return nullptr;
  }
  node->payload = task;
  return node;
}

bool endTaskNode(Runtime& rt, TreeNode* node) {
  ExecutorState& ex = rt.script.executor;
  // Determined before unlinking, while the parent links still lead from the running node up to
  // `node`.
  const bool running = isAncestorOrSelf(node, ex.currentNode);
  disableTasks(node);
  unlinkNode(node);
  ex.ended.push_back(node);
  return running;
}

// Must not be called from within a turn: dispatchCommands still reads the task after its handler
// returns, even if that handler ended it.
void releaseEndedTasks(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  for (TreeNode* node : ex.ended) destroyTree(node, releaseTask, nullptr);
  ex.ended.clear();
}

TreeNode* mainTaskNode(Runtime& rt) {
  TreeNode* root = rt.script.executor.taskRoot;
  if (!root) return nullptr;
  // Looks at direct children of the root only, and a group of the same name does not count.
  for (TreeNode* child = root->firstChild; child; child = child->next) {
    if (!child->isGroup && child->name == kMainTaskName) return child;
  }
  return nullptr;
}

// --- the running task ------------------------------------------------------------------

int enterScript(Runtime& rt, ScriptTask& task, uint32_t scriptNumber) {
  task.scriptNumber = static_cast<uint16_t>(scriptNumber);
  if (loadScriptBody(rt, scriptNumber) == 1) {
    if (const ScriptBody* body = loadedScriptBody(rt, scriptNumber)) {
      task.body = *body;
      return 0;
    }
  }
  // The empty body keeps handlers of the previous script from running under the new script number,
  // and its zero command count makes a later jumpToLabel try to load again.
  task.body = ScriptBody{};
  // A damaged body has been reported by its loader; a missing one has not.
  if (!rt.app.stop) reportAt(rt, kMissingFileCode, true, scriptBodyFileName(scriptNumber));
  return -1;
}

// The label and depth checks come before any change, so a failure there leaves the task as it was.
// When enterScript fails, pc and the depths have already moved.
int jumpToLabel(Runtime& rt, ScriptTask& task, int32_t labelIndex, bool takeDepths) {
  const auto& labels = rt.script.compiled.labels;
  if (labelIndex < 0 || static_cast<size_t>(labelIndex) >= labels.size()) {
    std::fprintf(stderr, "tamsel: %s: label %d is outside the label table of %zu labels\n",
                 scriptFileUtf8(rt, task).c_str(), labelIndex, labels.size());
    reportAtPlain(rt, kInconsistentScriptCode, true);
    return -1;
  }
  const LabelEntry& label = labels[static_cast<size_t>(labelIndex)];
  if (takeDepths) {
    // Summed as int, so the limit is tested before the value is narrowed to 8 bits. A label at IF
    // depth 2, reached inside a call that saved depth 3, gives 5.
    int ifDepth = label.ifDepth;
    int loopDepth = label.loopDepth;
    if (task.callDepth > 0) {
      ifDepth += task.callLevels[task.callDepth].savedIfDepth;
      loopDepth += task.callLevels[task.callDepth].savedLoopDepth;
    }
    if (ifDepth > kMaxNesting) {
      const std::string_view name = commandName(rt, kCommandIf);
      reportAt(rt, kNestingTooDeepCode, true, name, name, kMaxNesting + 1);
      return -1;
    }
    if (loopDepth > kMaxNesting) {
      const std::string_view name = commandName(rt, kCommandLoop);
      reportAt(rt, kNestingTooDeepCode, true, name, name, kMaxNesting + 1);
      return -1;
    }
    task.ifDepth = static_cast<uint8_t>(ifDepth);
    task.loopDepth = static_cast<uint8_t>(loopDepth);
  }
  task.pc = label.commandIndex;
  // The number alone is not enough: a task whose body is still empty may already carry the label's
  // script number.
  if (label.scriptNumber != task.scriptNumber || task.body.commandCount == 0) {
    return enterScript(rt, task, label.scriptNumber);
  }
  return 0;
}

int32_t findLabelOrReport(Runtime& rt, std::string_view name) {
  const int32_t label = findLabel(rt, name);
  if (label < 0) reportAt(rt, kUnknownLabelCode, true, name);
  return label;
}

uint32_t commandLine(const ScriptTask& task, int64_t index) {
  if (index < 0 || index >= task.body.commandCount || !task.body.lines) return 0;
  return task.body.lines[index];
}

// --- pause while inactive -------------------------------------------------------------

void syncPause(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  if (rt.settings.keepRunningWhileInactive) {
    ex.paused = false;
    ex.pauseStart = 0;
    return;
  }
  const bool active = rt.display.windows[0].active;
  // Only a change of state is acted on, so pauseStart keeps the moment the pause began however
  // often this is called.
  if (!active && !ex.paused) {
    ex.paused = true;
    ex.pauseStart = platformNow(rt.platform);
  } else if (active && ex.paused) {
    const uint32_t pausedFor = platformNow(rt.platform) - ex.pauseStart;
    for (ScriptTimer& timer : ex.timers) {
      // Moving the base by the length of the pause keeps its distance to the clock. With base
      // 1000, a pause from 5000 to 8000 moves it to 4000, and the distance is 4000 before and
      // after.
      if (timer.running) timer.base += pausedFor;
    }
    ex.paused = false;
    ex.pauseStart = 0;
  }
}

// The margin is inclusive: on a desktop 1920 wide, x from 0 to 8 is left and from 1911 is right.
// Positions beyond the edges count as well.
uint8_t cornerBit(int x, int y, int desktopWidth, int desktopHeight) {
  const bool left = x <= kCornerMargin;
  const bool right = x >= desktopWidth - 1 - kCornerMargin;
  const bool top = y <= kCornerMargin;
  const bool bottom = y >= desktopHeight - 1 - kCornerMargin;
  if (left && top) return 1;
  if (left && bottom) return 2;
  if (right && top) return 4;
  if (right && bottom) return 8;
  return 0;
}

}  // namespace tamsel
