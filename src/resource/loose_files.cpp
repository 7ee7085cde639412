#include "resource/loose_files.h"

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

const std::vector<std::pair<std::string, bool>>* listingOf(Runtime& rt, const std::string& folder) {
  auto& listings = rt.resource.folderListings;
  auto it = listings.find(folder);
  if (it != listings.end()) return &it->second;
  std::vector<DirectoryEntry> entries;
  if (!listDirectory(folder, entries)) return nullptr;
  std::vector<std::pair<std::string, bool>> listing;
  listing.reserve(entries.size());
  for (DirectoryEntry& e : entries) listing.emplace_back(std::move(e.name), e.isDirectory);
  return &listings.emplace(folder, std::move(listing)).first->second;
}

// A file is a regular file: a FIFO, socket or device of the same name is none.
bool isWanted(const std::string& path, bool wantFolder) {
  return wantFolder ? isDirectory(path) : fileSize(path) >= 0;
}

// Finds `component` (UTF-8) in `folder`, exactly or ignoring ASCII case.
bool matchComponent(Runtime& rt, const std::string& folder, const std::string& component, bool wantFolder,
                    std::string& found) {
  if (isWanted(folder + "/" + component, wantFolder)) {
    found = component;
    return true;
  }
  const auto* listing = listingOf(rt, folder);
  if (!listing) return false;
  for (const auto& [entryName, entryIsFolder] : *listing) {
    if (wantFolder != entryIsFolder || !equalsIgnoreAsciiCase(entryName, component)) continue;
    if (!isWanted(folder + "/" + entryName, wantFolder)) continue;
    found = entryName;
    return true;
  }
  return false;
}

// Walks `name` from the game folder to a file; `keepMissing` keeps unmatched parts
// as written. A name never leads out of the game folder: a ".." that would climb
// above it makes the name one that does not exist ("").
std::string resolve(Runtime& rt, std::string_view name, bool keepMissing) {
  const std::vector<std::string> parts = splitGameName(name);
  std::string path = rt.app.workFolder;
  size_t depth = 0;  // folders entered below the game folder
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const bool up = parts[i] == "..";
    if (parts[i].empty() || parts[i] == "." || up) {
      // A name that ends at a folder names no file.
      if (last && !keepMissing) return {};
      if (!up) continue;
      if (depth == 0) return {};
      path.resize(path.find_last_of('/'));
      --depth;
      continue;
    }
    const std::string component = cp932ToUtf8(parts[i]);
    // What the conversion made of the bytes must stay one component.
    if (component.find('/') != std::string::npos || component == "." || component == "..") return {};
    std::string found;
    if (matchComponent(rt, path, component, !last, found)) {
      path += "/" + found;
    } else if (keepMissing) {
      path += "/" + component;
    } else {
      return {};
    }
    ++depth;
  }
  return path;
}

}  // namespace

std::string findLoosePath(Runtime& rt, std::string_view name) {
  if (name.empty()) return {};
  return resolve(rt, name, false);
}

std::string looseWritePath(Runtime& rt, std::string_view name) { return resolve(rt, name, true); }

void forgetFolderListings(Runtime& rt) { rt.resource.folderListings.clear(); }

}  // namespace tamsel
