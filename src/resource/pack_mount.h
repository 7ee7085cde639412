#pragma once
// Mounting the pack archives at start-up.

namespace tamsel {

struct Runtime;

// Looks for a pack appended to the running executable and, when there is one,
// records its base offset: the packs are then "inside the executable".
void detectAppendedPacks(Runtime& rt);

// The fixed permutation that decodes the length byte of pack entry names.
void buildNamePermutation(Runtime& rt);

// Registers the packs of the game folder and its "pac" folders (update packs last)
// and builds the entry tables; 0, or -1 after the failure has been reported.
int mountPacks(Runtime& rt);

}  // namespace tamsel
