#pragma once
// Reading the two configuration files into rt.settings (see app/settings.h).

namespace tamsel {

struct Runtime;

// "tmcfg.dat" in the game folder (32 u32 slots); a missing or short file is not
// an error.
void readUserSettings(Runtime& rt);

// "tmbin\tmcfg.tbn": 0; 1 after a failed check (901020 bad screen size or thread
// flag, 901000 title longer than 128 bytes; fatal); -1 when it cannot be loaded
// or ends before its title (104010).
int readCompiledConfiguration(Runtime& rt);

}  // namespace tamsel
