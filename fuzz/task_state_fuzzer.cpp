// libFuzzer target: arbitrary bytes as the task state text a script gives TASKSET,
// restored into a task of a running game, which then runs from the restored state
// for a few frames. A game that stops (a refused text is fatal) is started anew.

#include <cstdint>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/runtime.h"
#include "fuzz_game.h"
#include "fuzz_target.h"
#include "script/variable_store.h"

namespace {

using namespace tamsel;

constexpr uint32_t kStateVariable = 2000;
constexpr int kFramesRun = 3;

// Both scripts have IF, LOOP and GOSUB levels for a restored state to point into.
constexpr const char* kGame = R"(global str state @2000 = ""
global int count = 0
*SYSTEM_START
TASKSET path="worker" label=*WORKER
LOOP
  TASKSET path="worker" state=state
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

TAMSEL_FUZZ_TARGET(task_state) {
  static TaskGame game;
  if (!game.rt) game.rt = fuzz::startGame(game.folder.path());
  storeString(*game.rt, kStateVariable, 0, std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < kFramesRun; ++i) {
    if (runFrame(*game.rt) != 0) {
      game.rt.reset();
      break;
    }
  }
  return 0;
}
