#pragma once
// ARRAYOP (84), the variable utility command (script/variable_arrayop.h): 0 the
// source and 1 the destination variable element (raw), 2..15 switches and values.

namespace tamsel {

struct Runtime;

int commandArrayOp(Runtime& rt);

}  // namespace tamsel
