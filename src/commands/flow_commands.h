#pragma once
// Flow control: jumps and subroutine calls to labels, IF blocks, counted loops,
// waits and the end of the program. Each moves the running task's program counter
// and its block and call stacks (script/script_task.h).
//
// Arguments (descriptor index; "record n" = the n-th ArgumentRecord, read directly):
//   GOTO (28)      record 1: the label, a text (or resolved when the body loaded)
//   GOSUB (29)     0 label; i = 1..10: parameter i as integer (i), real (i + 10,
//                  evaluated from its code) or text (i + 20)
//   RETURN (62)    i = 1..10: value i as integer (i - 1), real (i + 9) or text (i + 19)
//   IF (30)        record 1 condition; record 2 the next ELSEIF/ELSE or 0; record 3 the IFEND
//   ELSEIF (11)    record 1 condition; record 2 the next branch or 0
//   ELSE (31), IFEND (34), LOOPEND (44): none
//   IFBREAK (32), IFREDO (33), LOOPBREAK (42), LOOPNEXT (43): 0 levels N (default 1)
//   LOOP (41)      record 1 number of passes (-1 endless); record 2 the LOOPEND
//   WAIT (87)      0 frames, 1 milliseconds
//   END (12)       0 exit code
//   LABELGET (38)  0 label name, 1 result variable, 2 switch
//
// Messages (fatal, with the script location): 108180 unknown label; 101600 a 64th
// IF, LOOP or call level (the command's name twice, 64); 101300 closing or leaving
// a block that is not open, RETURN at call depth 0 in "SYSTEM" (the command's name
// twice, then IF, LOOP or GOSUB); 108120 LOOPEND without a loop; 900060 a GOSUB or
// RETURN argument past the tenth slot.

#include <cstdint>

#include "commands/command_table.h"

namespace tamsel {

struct Runtime;
struct ScriptBody;
struct InstanceOperands;

int commandGoto(Runtime& rt);
int commandGosub(Runtime& rt);
int commandReturn(Runtime& rt);
// Shorter handlers for GOSUB and RETURN command `index` when its label was resolved
// when the body loaded (GOSUB) and every argument's descriptor has the kind its
// slot expects (call_handlers.cpp); null otherwise.
CommandHandler gosubHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands);
CommandHandler returnHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands);
int commandIf(Runtime& rt);
// A shorter handler for IF command `index` of a loaded body when its condition has
// a prepared form, with its operands; null otherwise.
CommandHandler ifHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands);
int commandElseIf(Runtime& rt);
int commandElse(Runtime& rt);
int commandIfEnd(Runtime& rt);
int commandIfBreak(Runtime& rt);
int commandIfRedo(Runtime& rt);
int commandLoop(Runtime& rt);
int commandLoopEnd(Runtime& rt);
int commandLoopBreak(Runtime& rt);
int commandLoopNext(Runtime& rt);
int commandWait(Runtime& rt);
int commandEnd(Runtime& rt);
int commandLabelGet(Runtime& rt);

}  // namespace tamsel
