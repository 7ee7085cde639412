#pragma once
// Mounting the pack archives at start-up: packs appended to the executable, packs
// of the game folder and its "pac" folders, update packs ("update1.tpf" ..
// "update9.tpf") last, replacing same-named entries of earlier packs.

#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// Looks for a pack appended to the running executable (rt.app.executablePath), or
// to the bundle named in place of the game folder (rt.app.gameFile), and, when
// there is one, records its base offset: the packs are then "inside the
// executable", and the compiled files are taken from them. A plain pack named in
// place of the folder is mounted alone by mountPacks.
void detectAppendedPacks(Runtime& rt);

// The file name, without folder and extension, of the pack or bundle that is the
// game (named in place of the folder, or the running bundle itself); "" when the
// game is a folder.
std::string gameFileStem(const Runtime& rt);

// The fixed permutation that decodes the length byte of pack entry names.
void buildNamePermutation(Runtime& rt);

// Breadth-first scan of `rootFolder` (UTF-8, relative to the game folder) and of
// its sub-folders named "pac" (any letter case) while the parent's depth is at most
// `maxDepth`. Ordinary packs are registered at once, update packs remembered in
// their slots. 0, or -1 after the failure has been reported.
int scanForPacks(Runtime& rt, const std::string& rootFolder, int maxDepth);

// Registers the pack at the UTF-8 host `path` (starting at `base` in that file)
// under the Shift-JIS `name` that messages show. 0 when registered or when the
// file is not a pack (ignored silently); -2 when it cannot be opened, -1 on the
// other failures, reported.
int registerPack(Runtime& rt, const std::string& name, const std::string& path, uint64_t base = 0);

// The whole mounting procedure; 0, or -1 after the failure has been reported.
int mountPacks(Runtime& rt);

}  // namespace tamsel
