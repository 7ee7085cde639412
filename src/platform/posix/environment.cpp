#include "platform/environment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tamsel {
namespace {

std::string homeFolder() {
  std::string home = environmentValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir ? pw->pw_dir : "";
  return "/tmp";
}

}  // namespace

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string applicationDataFolder() {
  const std::string xdg = environmentValue("XDG_DATA_HOME");
  return !xdg.empty() ? xdg : homeFolder() + "/.local/share";
}

std::string documentsFolder() {
  const std::string xdg = environmentValue("XDG_DOCUMENTS_DIR");
  return !xdg.empty() ? xdg : homeFolder() + "/Documents";
}

std::string runtimeFolder() {
  std::string folder = environmentValue("XDG_RUNTIME_DIR");
  if (folder.empty() || access(folder.c_str(), W_OK) != 0) folder = environmentValue("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  return folder;
}

std::string preferredEditor() {
  const std::string visual = environmentValue("VISUAL");
  return !visual.empty() ? visual : environmentValue("EDITOR");
}

}  // namespace tamsel
