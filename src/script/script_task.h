#pragma once
// Script tasks: the cooperative threads of the script machine. Each task has its
// own program counter, call stack, block-nesting stacks and wait state; tasks hang
// in the task tree (payload of their TreeNode) and get one turn per pass.
//
// Depths are bytes 0..63. The block and call stacks are numbered from 1: level k
// of the IF, LOOP and call arrays is the k-th open block or call, level 0 holds
// nothing. Opening a 64th level of any of them is an error (101600).

#include <cstdint>
#include <string>

#include "script/compiled_state.h"

namespace tamsel {

constexpr int kMaxNesting = 63;         // deepest level of IF blocks, loops and calls
constexpr int kNestingLevels = kMaxNesting + 1;

struct IfLevel {
  uint8_t savedLoopDepth = 0;
  int32_t start = 0;  // index of the IF command
  int32_t end = 0;    // index of its IFEND
};

struct CallLevel {
  uint8_t savedIfDepth = 0;
  uint8_t savedLoopDepth = 0;
  uint32_t returnIndex = 0;   // the command after the GOSUB
  uint16_t returnScript = 0;
  uint32_t line = 0;          // source line of the GOSUB
};

struct LoopLevel {
  uint8_t savedIfDepth = 0;
  int32_t start = 0;   // first command of the body
  int32_t end = 0;     // index of the LOOPEND
  int64_t counter = 0;
  int64_t limit = 0;   // -1: endless
};

// A value passed by GOSUB or RETURN.
struct ParameterSlot {
  int64_t integer = 0;
  double real = 0.0;
  std::string text;
  uint8_t given = 0;

  void clear() {
    integer = 0;
    real = 0.0;
    text.clear();
    given = 0;
  }
};

struct ScriptTask {
  uint64_t lastPass = 0;      // task-pass counter at the task's last turn
  uint8_t isMainTask = 0;     // "SYSTEM": RETURN at call depth 0 is an error
  uint8_t inMessage = 0;      // showing a message: no commands run while set

  uint8_t ifDepth = 0;
  IfLevel ifLevels[kNestingLevels];
  uint8_t callDepth = 0;
  CallLevel callLevels[kNestingLevels];
  uint8_t loopDepth = 0;
  LoopLevel loopLevels[kNestingLevels];

  // Parameters of call level k (set by the GOSUB that opened it) and the results
  // its RETURN passed back, both at index k.
  ParameterSlot parameters[kNestingLevels][kParameterSlots];
  ParameterSlot results[kNestingLevels][kParameterSlots];
  // Per level, the slots from this one on are clear (0, 0.0, "", not given), so
  // that filling a level needs to touch only the slots in use.
  uint8_t parametersInUse[kNestingLevels] = {};
  uint8_t resultsInUse[kNestingLevels] = {};
  int64_t startIntegers[kParameterSlots] = {};
  double startReals[kParameterSlots] = {};

  uint32_t messageMark[2] = {};  // where the task's last message command stands
  uint8_t reserved[2] = {};      // carried by the task state text only

  uint8_t enabled = 1;        // the task runs only while both are non-zero
  uint8_t running = 1;
  uint32_t waitFrames = 0;    // turns still to skip
  uint32_t wakeTime = 0;      // clock time (ms) to wait for; 0 = none

  int32_t pc = 0;             // index of the next command
  ScriptBody body;            // the current script, copied on entry
  uint16_t scriptNumber = 0;
};

// The counter of the task's innermost open loop; 0 outside loops or without a task.
inline int64_t innermostLoopCounterOf(const ScriptTask* task) {
  return task && task->loopDepth > 0 ? task->loopLevels[task->loopDepth].counter : 0;
}

}  // namespace tamsel
