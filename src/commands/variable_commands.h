#pragma once
// Defining, assigning and inspecting script variables.
//
// Arguments (descriptor index; "position n" = the n-th argument record):
//   INTDEF (36), REALDEF (20), STRDEF (75)
//                position 1 the variable, its subscripts being the dimension sizes
//                (at most 8); position 2 the initial value
//   LET (39)     position 1 the target element with its assignment operator;
//                position 2 the value
//   VARGET (85)  0 the variable inspected; 1 result variable; the first present of
//                the selectors 2..14 answers: 2 type, 3 character class of the
//                first character, 4 dimension count, 5..12 size of dimension 1..8,
//                13 character count, 14 first element from 18 equal to 15, 16 or 17
//                (by the variable's type; -1 when none)
//
// Messages (fatal, with the script location): 101140 an assignment operator other
// than set or append on a text; 101150 a system variable that takes no value;
// 101450 the character class of an empty text; 108220 the character count of a
// variable that is not a text; the variable store's messages.

#include <cstdint>

#include "commands/command_table.h"

namespace tamsel {

struct Runtime;
struct ScriptBody;
struct InstanceOperands;

int commandIntDef(Runtime& rt);
int commandRealDef(Runtime& rt);
int commandStrDef(Runtime& rt);
int commandLet(Runtime& rt);
// A shorter handler for LET command `index` of a loaded body when its records
// allow one (an integer value into a scalar variable), with its operands; null
// otherwise.
CommandHandler letHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index, InstanceOperands& operands);
int commandVarGet(Runtime& rt);

}  // namespace tamsel
