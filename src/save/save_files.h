#pragma once
// Where save files live and how a script's name becomes a file.
//
// Save files are kept in the folder "save" of the game folder. When the game folder
// cannot be written (system variable 9), they go to a folder of the game's own under
// the application-data folder instead: <application data>/tamsel/<game folder
// name>-<CRC-32 of the game folder's path, 8 hex digits>/save. A bundle (a program
// carrying its packs) always keeps them there, as <bundle name without
// extension>-<CRC-32 of the game's title>/save, so that they stay when it moves. A
// save folder the player chose (--save-dir, settings.ini) wins over both.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/message_codes.h"

namespace tamsel {

struct Runtime;

constexpr uint32_t kSaveNameLimit = 32;  // bytes, before ".sd" is added

// The name of the file a script names (Shift-JIS): "/" turned into "\", then ".sd"
// appended unless the name ends in it (any case). 0, or the message code to report
// with the command and the name: 102160 for a name of more than 32 bytes, 102150 for
// a name with a folder separator. A 0x5C byte after a lead byte is part of a
// character, not a separator.
uint32_t saveFileName(std::string_view scriptName, std::string& fileName);

// The host folder that holds the save files of this run.
std::string saveFolderPath(const Runtime& rt);

// The host path of save file `fileName` (a result of saveFileName) inside `folder`:
// an existing file whose name matches ignoring ASCII case, else the name as written.
std::string saveFilePath(std::string_view folder, std::string_view fileName);

}  // namespace tamsel
