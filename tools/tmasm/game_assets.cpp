/*
 * Walks the folder of each source file and copies the media below it to the same relative path in
 * the game folder. copyGameAssets reduces the sources to distinct folders, copyFolder recurses
 * through each and copyOne brings a single file up to date. One entry counter runs through all the
 * walks, so the limit holds for the whole call. A failed copy is reported and remembered, but the
 * remaining files are still tried.
 */
#include "game_assets.h"

#include <cstdio>

#include "platform/files.h"
#include "shared/sjis.h"
#include "tool_support.h"

namespace tamsel::tmasm {
namespace {

// Source folders are depth 0, so files up to eight folders below are found; anything deeper is
// passed over without a message or a failure.
constexpr int kMaxDepth = 8;
// Sources kept in a crowded folder (a home folder, say) must not turn assembling into
// copying everything below it.
constexpr int kMaxEntriesWalked = 20000;
constexpr const char* kAssetExtensions[] = {".png", ".bmp", ".jpg", ".jpeg", ".gif", ".ogg", ".wav", ".mpg",
                                            ".mpeg", ".mp4",  ".avi", ".wmv", ".webm", ".ogv", ".ttf", ".otf",
                                            ".ttc"};

bool isAsset(const std::string& name) {
  for (const char* extension : kAssetExtensions) {
    if (endsWithIgnoreAsciiCase(name, extension)) return true;
  }
  return false;
}

bool copyOne(const std::string& source, const std::string& target) {
  const int64_t targetTime = fileModifiedTime(target);
  // A negative time means there is no usable target. The size must match too, so a newer target of
  // another length, such as a truncated one, is copied again.
  if (targetTime >= 0 && targetTime >= fileModifiedTime(source) && fileSize(target) == fileSize(source)) return true;
  const size_t slash = target.find_last_of('/');
  if (slash != std::string::npos && !makeDirectories(target.substr(0, slash))) {
    tools::complain("tmasm", tools::withReason(target.substr(0, slash) + ": cannot be created"));
    return false;
  }
  // The bytes go to a side file that replaces the target only once complete, so a failed copy
  // leaves the previous target as it was.
  const std::string partial = target + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  std::string error;
  bool ok = out != nullptr;
  if (!ok) error = tools::withReason("cannot create " + partial);
  ok = ok && tools::appendFileBytes(source, static_cast<uint64_t>(fileSize(source)), out, error);
  // Buffered data may only reach the disk at the close, so a failing close counts as a failed
  // write. An earlier error keeps its own message.
  if (out && std::fclose(out) != 0 && ok) {
    error = tools::withReason("cannot write " + partial);
    ok = false;
  }
  if (ok && !replaceFile(partial, target)) {
    error = tools::withReason("cannot replace " + target);
    ok = false;
  }
  if (!ok) {
    removeFile(partial);
    tools::complain("tmasm", target + ": " + error);
  }
  return ok;
}

// `folder` is `relative` below the source folder; the game folder and compiled
// output are never walked (the game folder may lie inside the sources' folder).
bool copyFolder(const std::string& folder, const std::string& relative, const std::string& gameFolder,
                const std::string& canonicalGame, int depth, int& walked) {
  std::vector<DirectoryEntry> entries;
  if (depth > kMaxDepth || !listDirectory(folder, entries)) return true;
  bool ok = true;
  for (const DirectoryEntry& entry : entries) {
    if (++walked > kMaxEntriesWalked) {
      // Exactly one entry makes the counter equal to the limit plus one, so the message appears
      // once while every enclosing folder also stops.
      if (walked == kMaxEntriesWalked + 1) {
        tools::complain("tmasm", folder + ": too many files beside the sources to look for images and sounds; "
                                          "keep the sources in a folder of the game's own, or use --no-assets");
      }
      return false;
    }
    if (entry.name.empty() || entry.name[0] == '.') continue;
    const std::string path = folder + "/" + entry.name;
    const std::string below = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.isDirectory) {
      if (entry.name == "tmbin" || canonicalPath(path) == canonicalGame) continue;
      // The recursive call stands before "&& ok" so that an earlier failure does not short-circuit
      // it.
      ok = copyFolder(path, below, gameFolder, canonicalGame, depth + 1, walked) && ok;
    } else if (isAsset(entry.name)) {
      ok = copyOne(path, gameFolder + "/" + below) && ok;
    }
  }
  return ok;
}

}  // namespace

bool copyGameAssets(const std::vector<std::string>& sourcePaths, const std::string& gameFolder) {
  const std::string canonicalGame = canonicalPath(gameFolder);
  std::vector<std::string> done;
  bool ok = true;
  int walked = 0;
  for (const std::string& source : sourcePaths) {
    const size_t slash = source.find_last_of('/');
    // A slash at index 0 is kept: "/a" gives "/", not an empty path.
    const std::string folder = canonicalPath(slash == std::string::npos ? "." : source.substr(0, slash == 0 ? 1 : slash));
    if (folder.empty() || folder == canonicalGame) continue;
    bool seen = false;
    // Only identical folders are skipped. With sources in both a and a/b, the media in b is copied
    // twice, under b/ and at the top of the game folder.
    for (const std::string& d : done) seen = seen || d == folder;
    if (seen) continue;
    done.push_back(folder);
    ok = copyFolder(folder, "", gameFolder, canonicalGame, 0, walked) && ok;
  }
  return ok;
}

}  // namespace tamsel::tmasm
