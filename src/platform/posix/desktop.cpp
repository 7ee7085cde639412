/*
 * Finds out which programs the desktop would use to open things, through the xdg command-line
 * tools. One path only builds an xdg-open command line for the caller to run. The other asks
 * xdg-mime for a file's type, then for that type's default desktop entry, and takes the program
 * from the entry's Exec line. An empty result means that no answer was found.
 */
#include "platform/desktop.h"

#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/files.h"

namespace tamsel {
namespace {

constexpr size_t kQueryLimit = 4096;

std::string firstLine(const std::string& text) {
  // Without a newline, find returns npos and substr keeps the whole text.
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The program an Exec line starts: its first word, quotes removed.
std::string execProgram(const std::string& exec) {
  std::string word;
  bool quoted = false;
  for (const char c : exec) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    // A space ends the word only outside quotes: "/opt/My App/run" %f, with the path quoted, gives
    // /opt/My App/run. Leading spaces are skipped because the word is still empty.
    if (c == ' ' && !quoted) {
      if (!word.empty()) break;
      continue;
    }
    word += c;
  }
  return word;
}

// The user's own folder comes before the system ones, so a user's entry hides a system entry of
// the same name.
std::vector<std::string> applicationFolders() {
  std::vector<std::string> folders;
  std::string home = environmentValue("XDG_DATA_HOME");
  if (home.empty() && !environmentValue("HOME").empty()) home = environmentValue("HOME") + "/.local/share";
  if (!home.empty()) folders.push_back(home + "/applications");
  std::string dirs = environmentValue("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::stringstream list(dirs);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (!folder.empty()) folders.push_back(folder + "/applications");
  }
  return folders;
}

std::string execOfDesktopEntry(const std::string& entryId) {
  // The id is joined to a folder name below, so one with a slash could lead out of that folder.
  if (entryId.empty() || entryId.find('/') != std::string::npos) return "";
  for (const std::string& folder : applicationFolders()) {
    std::ifstream file(folder + "/" + entryId);
    if (!file) continue;
    for (std::string line; std::getline(file, line);) {
      if (line.rfind("Exec=", 0) == 0) return execProgram(line.substr(5));
    }
  }
  return "";
}

}  // namespace

std::vector<std::string> openerCommand(const std::string& target) {
  const std::string opener = findProgram("xdg-open");
  if (opener.empty()) return {};
  return {opener, target};
}

std::string associatedProgram(const std::string& fileUtf8) {
  if (!isRegularFile(fileUtf8)) return "";
  std::string output;
  if (!programOutput({"xdg-mime", "query", "filetype", fileUtf8}, kQueryLimit, output)) return "";
  const std::string type = firstLine(output);
  if (type.empty() || !programOutput({"xdg-mime", "query", "default", type}, kQueryLimit, output)) return "";
  const std::string program = execOfDesktopEntry(firstLine(output));
  const std::string path = findProgram(program);
  // When PATH has no match the bare name is returned, so a non-empty result is not proof that the
  // program can be run.
  return path.empty() ? program : path;
}

}  // namespace tamsel
