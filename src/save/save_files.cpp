/*
 * Turns the name a script gives into a host path in three steps: saveFileName normalises and
 * checks the Shift-JIS name, saveFolderPath picks the folder, and saveFilePath converts the name
 * to UTF-8 and joins the two. Nothing is created or opened here; at most the folder is listed.
 */
#include "save/save_files.h"

#include <cstdio>
#include <vector>

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resource/pack_mount.h"
#include "shared/checksum.h"
#include "shared/sjis.h"

namespace tamsel {

uint32_t saveFileName(std::string_view scriptName, std::string& fileName) {
  fileName.assign(scriptName);
  slashesToBackslashes(fileName);
  // The limit is checked before ".sd" is added, so a 32-byte name may grow to 35 bytes. A name
  // that is too long and also has a folder reports the length.
  if (fileName.size() > kSaveNameLimit) return kSaveNameTooLongCode;
  for (size_t i = 0; i < fileName.size(); i += sjisCharLength(fileName, i)) {
    if (fileName[i] == '\\') return kSaveNameHasFolderCode;
  }
  if (!endsWithIgnoreAsciiCase(fileName, ".sd")) fileName += ".sd";
  return 0;
}

std::string saveFolderPath(const Runtime& rt) {
  if (!rt.settings.saveFolderOverride.empty()) return rt.settings.saveFolderOverride;
  char key[16];
  if (rt.resource.packs.packsInsideExecutable) {
    // A bundle travels: its saves follow its name and its title, not the folder it
    // happens to be started from.
    std::snprintf(key, sizeof key, "-%08x", crc32(rt.settings.title));
    return rt.app.applicationDataFolder + "/tamsel/" + gameFileStem(rt) + key + "/save";
  }
  if (rt.app.gameFolderWritable) return rt.app.gameFolder + "/save";
  const std::string& game = rt.app.gameFolder;
  std::snprintf(key, sizeof key, "-%08x", crc32(game));
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is used.
  return rt.app.applicationDataFolder + "/tamsel/" + game.substr(game.find_last_of('/') + 1) + key + "/save";
}

std::string saveFilePath(std::string_view folder, std::string_view fileName) {
  const std::string name = cp932ToUtf8(fileName);
  const std::string exact = std::string(folder) + "/" + name;
  // The exact spelling wins over entries that differ from it in case.
  if (isRegularFile(exact)) return exact;
  std::vector<DirectoryEntry> entries;
  if (listDirectory(std::string(folder), entries)) {
    for (const DirectoryEntry& entry : entries) {
      if (!entry.isDirectory && equalsIgnoreAsciiCase(entry.name, name)) return std::string(folder) + "/" + entry.name;
    }
  }
  return exact;
}

}  // namespace tamsel
