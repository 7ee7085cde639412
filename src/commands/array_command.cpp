// ARRAYOP (84): the arguments of the variable utility operation, decoded for it.

#include "commands/array_command.h"

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "script/variable_arrayop.h"

namespace tamsel {

int commandArrayOp(Runtime& rt) {
  if (readArguments(rt, kCommandArrayOp) != 0) return -1;
  ArrayOpArguments args;
  for (int d = 0; d < kArrayOpDescriptors; ++d) {
    const ArgumentPosition* position = argumentAt(rt, d);
    if (!position) continue;
    args.present[d] = true;
    args.values[d] = position->integer;
  }
  // Source and destination are variable elements, whatever the variables hold.
  if (args.present[0]) args.source = argumentReference(rt, 0);
  if (args.present[1]) args.destination = argumentReference(rt, 1);
  if (rt.app.stop) return -1;
  args.resizeOperator = argumentOperator(rt, 13);
  return arrayOperation(rt, args) == 0 && !rt.app.stop ? 0 : -1;
}

}  // namespace tamsel
