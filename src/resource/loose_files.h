#pragma once
// Loose files of the game folder named as Windows would name them: Shift-JIS,
// '\' or '/' separators, letter case ignored. Names are taken from the work folder
// (the game folder unless the compiler chose a folder inside it), and "game folder"
// below means that folder.

#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;

// The UTF-8 host path of the existing regular file that `name` denotes inside the
// game folder, or "" when there is none. Each component is matched exactly first,
// then ignoring ASCII case; a 0x5C byte after a lead byte is part of a character,
// not a separator. ".." steps back out of a folder the name entered; one that
// would leave the game folder makes the name not found, as do FIFOs, sockets and
// devices.
std::string findLoosePath(Runtime& rt, std::string_view name);

// The host path `name` would have inside the game folder, for a file about to be
// created: existing folders are matched ignoring case, the rest is taken as written.
// "" for a name that would leave the game folder.
std::string looseWritePath(Runtime& rt, std::string_view name);

// Forgets the cached folder listings; called after the engine writes files.
void forgetFolderListings(Runtime& rt);

}  // namespace tamsel
