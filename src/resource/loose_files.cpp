#include "resource/loose_files.h"

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Splits a Shift-JIS name at '\' and '/', stepping over the second byte of
// two-byte characters (which may be 0x5C).
std::vector<std::string> splitGameName(std::string_view name) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (isLeadByte(static_cast<uint8_t>(c)) && i + 1 < name.size()) {
      current += c;
      current += name[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  parts.push_back(std::move(current));
  return parts;
}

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

// Finds `component` (UTF-8) in `folder`, exactly or ignoring ASCII case.
bool matchComponent(Runtime& rt, const std::string& folder, const std::string& component, bool wantFolder,
                    std::string& found) {
  const std::string exact = folder + "/" + component;
  if (wantFolder ? isDirectory(exact) : fileSize(exact) >= 0) {
    found = component;
    return true;
  }
  const auto* listing = listingOf(rt, folder);
  if (!listing) return false;
  for (const auto& [entryName, entryIsFolder] : *listing) {
    if (wantFolder != entryIsFolder) continue;
    if (equalsIgnoreAsciiCase(entryName, component)) {
      found = entryName;
      return true;
    }
  }
  return false;
}

// Walks `name` from the game folder to a file; `keepMissing` keeps unmatched parts as written.
std::string resolve(Runtime& rt, std::string_view name, bool keepMissing) {
  const std::vector<std::string> parts = splitGameName(name);
  std::string path = rt.app.gameFolder;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i].empty() || parts[i] == ".") {
      if (last && !keepMissing && parts.size() > 1) return {};
      continue;
    }
    if (parts[i] == "..") {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos && slash > 0) path.resize(slash);
      continue;
    }
    const std::string component = cp932ToUtf8(parts[i]);
    std::string found;
    if (matchComponent(rt, path, component, !last, found)) {
      path += "/" + found;
    } else if (keepMissing) {
      path += "/" + component;
    } else {
      return {};
    }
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
