#pragma once
// Reading the two configuration files into rt.settings (see app/settings.h).

namespace tamsel {

struct Runtime;

// "tmcfg.dat" in the game folder; a missing or short file is not an error.
void readUserSettings(Runtime& rt);

// "tmbin\tmcfg.tbn": 0, 1 after a failed check (reported), -1 when it cannot be loaded.
int readCompiledConfiguration(Runtime& rt);

}  // namespace tamsel
