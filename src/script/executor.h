#pragma once
// The executor: script tasks in the task tree, one turn per task and pass, and the
// dispatch loop that calls the bound handler of each command.
//
// A turn (runTaskTree): the task must be enabled and running (the AND of the two
// bytes) and not have had a turn in this pass; a task showing a message first
// advances the message display and skips its turn while the message goes on; a
// frame wait counts down and a wake time is cleared once the clock reaches it, and
// the turn is skipped while either remains. Then the task runs commands: pc names
// the command, pc is advanced, the command's handler is called; a non-zero result
// (low 8 bits) or the stop flag ends the turn.
//
// Handlers reach the running task through currentTask(); a handler that changes
// pc makes the task continue there; one that sets waitFrames or wakeTime and
// returns non-zero makes it wait; one that sets rt.app.anotherPassRequest makes the
// frame run another pass.
//
// Messages of the executor (fatal, with the script location where a command runs):
//   108180  unknown label, with its name (also "SYSTEM_START" missing at start-up,
//           reported without location)
//   101600  nesting or call depth above 63 (command name twice, 64)
//   104060  the body file of a script to enter does not exist (its file name);
//           a damaged body is reported by its loader (104010)
//   900060  the compiled script is inconsistent: a program counter outside its
//           script (a label or jump target past the last command, or the end of
//           the script reached), a label index outside the label table, an
//           argument slot past the tenth

#include <cstdint>
#include <string_view>

#include "app/runtime.h"
#include "script/script_task.h"
#include "shared/message_codes.h"

namespace tamsel {

struct TreeNode;


constexpr char kMainTaskName[] = "SYSTEM";
constexpr char kStartLabel[] = "SYSTEM_START";
constexpr int64_t kRootTaskPriority = 100;

// --- the tree ------------------------------------------------------------------

// One pass over the children of `node`: highest priority first, among equals the
// later inserted first; groups are visited recursively. Returns 0.
int runTaskTree(Runtime& rt, TreeNode* node);

// A new task node at the normalised `path` (see graphics/node_tree.h) with a fresh
// task; null after a reported failure.
TreeNode* createTaskNode(Runtime& rt, std::string_view normalisedPath, int64_t priority);

// Removes a task or a group with all its tasks from the tree. The records stay
// valid until the pass ends. True when the running task was among them.
bool endTaskNode(Runtime& rt, TreeNode* node);

// Frees the nodes ended during the pass.
void releaseEndedTasks(Runtime& rt);

// The node of "SYSTEM", or null.
TreeNode* mainTaskNode(Runtime& rt);

// --- the running task ---------------------------------------------------------------

inline ScriptTask* currentTask(Runtime& rt) { return rt.script.executor.currentTask; }
inline const ScriptTask* currentTask(const Runtime& rt) { return rt.script.executor.currentTask; }

// Loads the body of `scriptNumber` when needed and binds the task to it: 0, or -1
// after a reported failure (the task keeps its script number, with an empty body).
int enterScript(Runtime& rt, ScriptTask& task, uint32_t scriptNumber);

// Moves the task to label `labelIndex`: pc, the script (entered when it differs)
// and, with `takeDepths`, the label's IF and LOOP depths counted from the innermost
// open call. 0, or -1 after a reported failure (101600, 900060, enterScript's).
int jumpToLabel(Runtime& rt, ScriptTask& task, int32_t labelIndex, bool takeDepths);

// The label named by `name`, or -1 after reporting 108180 with the name.
int32_t findLabelOrReport(Runtime& rt, std::string_view name);

// Source line of command `index` of the task's script; 0 outside the script.
uint32_t commandLine(const ScriptTask& task, int64_t index);

// --- pause while inactive -------------------------------------------------------
// (syncPause is declared with the frame's hooks in script/script_startup.h)

// Debug mode's corner check: the corner bit of a pointer position on a desktop of
// the given size (0 when it is near no corner).
uint8_t cornerBit(int x, int y, int desktopWidth, int desktopHeight);

}  // namespace tamsel
