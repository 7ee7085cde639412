// libFuzzer target: arbitrary bytes as the task state text a script gives TASKSET,
// restored into a task of a running game, which then runs from the restored state
// for a few frames. A refused text changes nothing, so the game goes on after it;
// a game that stops while it runs is started anew.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/frame.h"
#include "app/runtime.h"
#include "commands/task_state_text.h"
#include "fuzz_game.h"
#include "fuzz_target.h"
#include "graphics/node_tree.h"
#include "script/executor_state.h"
#include "script/script_task.h"
#include "shared/command_ids.h"

namespace {

using namespace tamsel;

constexpr int kFramesRun = 3;

// Both scripts have IF, LOOP and GOSUB levels for a restored state to point into.
constexpr const char* kGame = R"(global int count = 0
*SYSTEM_START
TASKSET path="worker" label=*WORKER
LOOP
  WAIT 1
LOOPEND
*WORKER
LOOP 3
  IF count < 100
    GOSUB *STEP
  IFEND
  WAIT 1
LOOPEND
GOTO *WORKER
*STEP
count += 1
RETURN
script "other.tms" 1
*OTHER
LOOP
  IF count > 5
    count -= 1
  IFEND
  WAIT 1
LOOPEND
)";

struct TaskGame {
  fuzz::FuzzFolder folder{"tamsel-task-state-fuzz-"};
  std::unique_ptr<Runtime> rt;

  TaskGame() {
    folder.assemble(kGame);
    rt = fuzz::startGame(folder.path());
  }
};

}  // namespace

ScriptTask* worker(Runtime& rt) {
  TreeNode* node = findNode(rt, rt.script.executor.taskRoot, "worker", kMatchNonGroup);
  return node ? node->payloadAs<ScriptTask>() : nullptr;
}

TAMSEL_FUZZ_TARGET(task_state) {
  static TaskGame game;
  // The worker starts in the first frame.
  while (!game.rt || !worker(*game.rt)) {
    game.rt = fuzz::startGame(game.folder.path());
    if (runFrame(*game.rt) != 0) std::abort();
  }
  Runtime& rt = *game.rt;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (restoreTaskState(rt, *worker(rt), text, kCommandTaskSet) != 0) {
    fuzz::clearReports(rt);
    return 0;
  }
  for (int i = 0; i < kFramesRun; ++i) {
    if (runFrame(*game.rt) != 0) {
      game.rt.reset();
      break;
    }
  }
  return 0;
}
