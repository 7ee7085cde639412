#include "platform/environment.h"

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamsel {
namespace {

// A folder of the user's own under the shared temporary folder. Lock files made
// straight in /tmp could be made first by another user, whose file this user can
// then not open; in a folder that is ours and 0700 nobody else can place one. A
// name taken by someone else (or by a link) moves on to the next.
std::string privateFolderUnder(const std::string& shared) {
  const uid_t user = getuid();
  const std::string stem = shared + "/tamsel-" + std::to_string(user);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string folder = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    mkdir(folder.c_str(), 0700);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != user) continue;
    if ((info.st_mode & 0777) != 0700 && chmod(folder.c_str(), 0700) != 0) continue;
    return folder;
  }
  return shared;
}

}  // namespace

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string homeFolder() {
  std::string home = environmentValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "/tmp";
}

std::string configurationFolder() {
  const std::string xdg = environmentValue("XDG_CONFIG_HOME");
  return !xdg.empty() && xdg[0] == '/' ? xdg : homeFolder() + "/.config";
}

std::string applicationDataFolder() {
  const std::string xdg = environmentValue("XDG_DATA_HOME");
  return !xdg.empty() ? xdg : homeFolder() + "/.local/share";
}

std::string documentsFolder() {
  const std::string xdg = environmentValue("XDG_DOCUMENTS_DIR");
  return !xdg.empty() ? xdg : homeFolder() + "/Documents";
}

std::string picturesFolder() {
  const std::string xdg = environmentValue("XDG_PICTURES_DIR");
  if (!xdg.empty()) return xdg;
  const std::string home = homeFolder();
  const std::string config = configurationFolder();
  // Lines of the form XDG_PICTURES_DIR="$HOME/Pictures" (only $HOME is expanded).
  if (std::FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r")) {
    char line[1024];
    std::string found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::fgets(line, sizeof line, file)) {
      std::string text(line);
      if (text.compare(0, key.size(), key) != 0) continue;
      const size_t end = text.find('"', key.size());
      if (end == std::string::npos) continue;
      found = text.substr(key.size(), end - key.size());
    }
    std::fclose(file);
    if (found.compare(0, 5, "$HOME") == 0) found = home + found.substr(5);
    if (!found.empty() && found[0] == '/') return found;
  }
  return home + "/Pictures";
}

std::string runtimeFolder() {
  const std::string xdg = environmentValue("XDG_RUNTIME_DIR");
  if (!xdg.empty() && access(xdg.c_str(), W_OK) == 0) return xdg;
  std::string shared = environmentValue("TMPDIR");
  if (shared.empty()) shared = "/tmp";
  return privateFolderUnder(shared);
}

std::string preferredEditor() {
  const std::string visual = environmentValue("VISUAL");
  return !visual.empty() ? visual : environmentValue("EDITOR");
}

}  // namespace tamsel
