// libFuzzer target: arbitrary bytes as a game's comma-separated data file, read by
// a running script with CSVREAD and CSVCOUNT in each of their forms, one frame
// per input.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/frame.h"
#include "app/runtime.h"
#include "fuzz_game.h"
#include "fuzz_target.h"

namespace {

using namespace tamsel;

constexpr const char* kGame = R"(global str fields[16]
global str small[2]
global int counted
*SYSTEM_START
LOOP
  CSVREAD file="data.csv" result=fields
  CSVREAD file="data.csv" line=3 result=small
  CSVCOUNT file="data.csv" lines result=counted
  CSVCOUNT file="data.csv" fields result=counted
  CSVCOUNT file="data.csv" lines=2 fields result=counted
  WAIT 1
LOOPEND
)";

struct DataFileGame {
  fuzz::FuzzFolder folder{"tamsel-data-file-fuzz-"};
  std::unique_ptr<Runtime> rt;

  DataFileGame() {
    folder.assemble(kGame);
    folder.write("data.csv", "a,b\n");
    rt = fuzz::startGame(folder.path());
  }
};

}  // namespace

TAMSEL_FUZZ_TARGET(data_file) {
  static DataFileGame game;
  game.folder.write("data.csv", data, size);
  // The file is the only thing that changes: no input can stop the script.
  if (runFrame(*game.rt) != 0) std::abort();
  return 0;
}
