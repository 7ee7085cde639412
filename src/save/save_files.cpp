#include "save/save_files.h"

#include <cstdio>
#include <vector>

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "shared/checksum.h"
#include "shared/sjis.h"

namespace tamsel {

uint32_t saveFileName(std::string_view scriptName, std::string& fileName) {
  fileName.assign(scriptName);
  slashesToBackslashes(fileName);
  if (fileName.size() > kSaveNameLimit) return kSaveNameTooLongCode;
  for (size_t i = 0; i < fileName.size(); i += sjisCharLength(fileName, i)) {
    if (fileName[i] == '\\') return kSaveNameHasFolderCode;
  }
  if (!endsWithIgnoreAsciiCase(fileName, ".sd")) fileName += ".sd";
  return 0;
}

std::string saveFolderPath(const Runtime& rt) {
  if (!rt.settings.saveFolderOverride.empty()) return rt.settings.saveFolderOverride;
  auto baseName = [](const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  char key[16];
  if (rt.resource.packs.packsInsideExecutable) {
    // A bundle travels: its saves follow its name and its title, not the folder it
    // happens to be started from.
    std::string name = baseName(rt.app.gameFile.empty() ? rt.app.executablePath : rt.app.gameFile);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    std::snprintf(key, sizeof key, "-%08x", crc32(rt.settings.title));
    return rt.app.applicationDataFolder + "/tamsel/" + name + key + "/save";
  }
  if (rt.app.gameFolderWritable) return rt.app.gameFolder + "/save";
  const std::string& game = rt.app.gameFolder;
  std::snprintf(key, sizeof key, "-%08x", crc32(game));
  return rt.app.applicationDataFolder + "/tamsel/" + baseName(game) + key + "/save";
}

std::string saveFilePath(std::string_view folder, std::string_view fileName) {
  const std::string name = cp932ToUtf8(fileName);
  const std::string exact = std::string(folder) + "/" + name;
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
