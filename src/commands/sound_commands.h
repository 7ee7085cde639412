#pragma once
// Handlers of the sound commands: SOUNDSET, SOUNDDEL and SOUNDGET. They work on
// the sound tree through requests to the sound engine and never touch the output
// themselves. Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

// Argument 0 a sound path; 1 audible, 2 a file to load, 3 play (1) or fade out
// and stop, 4 pause (1) or resume, 5 the fade time, 6 start, 7 loop start, 8 end
// (ms), 9 play limit, 10 volume, 11 pan, 12 frequency.
int commandSoundSet(Runtime& rt);

// Argument 0 a sound path: the channel goes, a group with everything below it.
int commandSoundDel(Runtime& rt);

// Argument 0 a sound path; one selector among 1..21 answers into argument 22's
// variable. A missing node answers 0 or "".
int commandSoundGet(Runtime& rt);

}  // namespace tamsel
