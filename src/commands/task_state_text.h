#pragma once
// The task state text: a task's control state as a string a script can keep in a
// variable (and so in a save file) and later give back to a task.
//
// Layout: the eight bytes 0x01..0x08, then numbers written most significant first
// as lower-case letters, one per 4 bits, "a" = 0 .. "p" = 15 (a byte is 2 letters,
// a u32 8 letters):
//   IF depth (byte); per level 1..depth: saved LOOP depth (byte), start (u32), end (u32)
//   reserved byte 1
//   call depth (byte); per level: saved IF depth (byte), saved LOOP depth (byte),
//     return index (u32), return script number (u32)
//   LOOP depth (byte); per level: saved IF depth (byte), start (u32), end (u32),
//     counter (low 32 bits), limit (low 32 bits)
//   reserved byte 2
//   first word of the last-message mark (u32), program counter (u32), length L of
//   the script's name (u32), the L bytes of the name
// Everything else of the task (parameter slots, call lines, waits) is not carried.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_task.h"

namespace tamsel {

struct Runtime;

constexpr size_t kMaxStateScriptName = 262;

std::string encodeTaskState(const Runtime& rt, const ScriptTask& task);

// Restores the control state of `task` from `text` for the command `commandId`
// (named in messages). Nothing changes unless the whole text is sound. The
// task moves to the named script when it differs. 0, or -1 after reporting:
//   900000  not a task state text: a wrong head, a cut-off text, a character that
//           is no digit letter, a depth above 63, a return script or a name length
//           beyond the script list's limits (reported without location)
//   102130  a script name that is not in the script list (command, name)
int restoreTaskState(Runtime& rt, ScriptTask& task, std::string_view text, int commandId);

}  // namespace tamsel
