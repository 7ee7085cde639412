/*
 * Paths from scripts are first tested in their Shift-JIS form, then turned into UTF-8 host paths.
 * A name under "save" is redirected when the save folder lies outside the work folder; other names
 * go through the loose-file lookup.
 */
#include "commands/script_paths.h"

#include <vector>

#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "resource/loose_files.h"
#include "save/save_files.h"
#include "script/compiled_load.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool pathLeavesGame(std::string_view name) {
  if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return true;
  if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') return true;
  // Only a whole component counts: "a\..\b" is refused, "a..b" is not.
  for (const std::string& part : splitGameName(name)) {
    if (part == "..") return true;
  }
  return false;
}

void reportPathRefused(Runtime& rt, int command, std::string_view name) {
  reportAt(rt, kPathOutsideGameCode, false, commandName(rt, command), name);
}

bool insideSaveFolder(const Runtime& rt, const std::string& hostPath) {
  // The added slash keeps a sibling out: with "/g/save", the path "/g/save2/x" does not match. The
  // folder itself gives false.
  const std::string folder = saveFolderPath(rt) + "/";
  return hostPath.size() > folder.size() && hostPath.compare(0, folder.size(), folder) == 0;
}

std::string scriptPathOnDisk(Runtime& rt, int command, std::string_view name) {
  if (pathLeavesGame(name)) {
    reportPathRefused(rt, command, name);
    return "";
  }
  const std::vector<std::string> parts = splitGameName(name);
  const std::string saveFolder = saveFolderPath(rt);
  if (!parts.empty() && equalsIgnoreAsciiCase(parts[0], "save") && saveFolder != rt.app.workFolder + "/save") {
    std::string path = saveFolder;
    for (size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].empty() || parts[i] == ".") continue;
      const std::string component = cp932ToUtf8(parts[i]);
      // Checked again after conversion, because the first test saw only the Shift-JIS text and
      // each component must stay one level.
      if (component.find('/') != std::string::npos || component == "..") return "";
      path += "/" + component;
    }
    return path;
  }
  return looseWritePath(rt, name);
}

}  // namespace tamsel
