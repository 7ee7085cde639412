#pragma once
// The command families' part of start-up.

namespace tamsel {

struct Runtime;

// Seeds the scripts' random generator from the millisecond clock.
void seedScriptRandom(Runtime& rt);

}  // namespace tamsel
