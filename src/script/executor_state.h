#pragma once
// The executor's share of the script state: the task tree, the task and command
// being run, the pause while the window is inactive, the four script timers and
// the corner check of debug mode.

#include <cstdint>
#include <vector>

namespace tamsel {

struct TreeNode;
struct ScriptTask;

constexpr int kScriptTimerCount = 4;

// A script timer reads (now - base) while it runs and (stoppedAt - base) while it
// is stopped.
struct ScriptTimer {
  uint32_t base = 0;
  uint32_t stoppedAt = 0;
  bool running = true;
};

struct ExecutorState {
  // The task tree: its root has the empty-named group and "SYSTEM" as children.
  // Every non-group node owns its ScriptTask (payload).
  TreeNode* taskRoot = nullptr;

  // Valid during a task's turn.
  ScriptTask* currentTask = nullptr;
  TreeNode* currentNode = nullptr;
  int32_t currentCommand = -1;  // the command being run (the task's pc is one past it)

  // Pause while the main window is inactive (keep-running setting off).
  bool paused = false;
  uint32_t pauseStart = 0;
  // A task stopped at the pause gate: no task runs until the pause ends.
  bool heldAtGate = false;

  ScriptTimer timers[kScriptTimerCount];

  // Debug mode: every 1024th command samples the pointer; bits 1, 2, 4, 8 mark the
  // top-left, bottom-left, top-right and bottom-right desktop corners it has visited.
  uint32_t commandCounter = 0;
  uint8_t cornerBits = 0;

  // Nodes removed from the tree during a pass (ended tasks and groups). A task may
  // end itself while it runs, so nodes are freed only after the pass.
  std::vector<TreeNode*> ended;

  ExecutorState() = default;
  ExecutorState(const ExecutorState&) = delete;
  ExecutorState& operator=(const ExecutorState&) = delete;
  ~ExecutorState();
};

}  // namespace tamsel
