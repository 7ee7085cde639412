/*
 * Carries out a script's file operations and answers its questions about files. commandFileOp
 * decodes its arguments once and runs the requested steps in a fixed order, so a folder made by a
 * command can receive the copy made by the same command. Script names become disk paths through
 * scriptPathOnDisk, and an empty result skips the step. Steps that may have changed the disk then
 * call forgetFolderListings. commandFileGet settles on one kind of name and one question, and
 * stores a single answer.
 */
#include "commands/file_commands.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/input_messages.h"
#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/script_paths.h"
#include "graphics/layer.h"
#include "graphics/layer_export.h"
#include "graphics/layer_path.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/loose_files.h"
#include "script/compiled_load.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// FILEOP's descriptors.
enum : int {
  kOpPath = 0,
  kOpDestination = 1,
  kOpFolder = 2,
  kOpMakeFolder = 3,
  kOpCopy = 4,
  kOpDelete = 5,
  kOpOpen = 6,
  kOpRun = 7,
  kOpParameters = 8,
  kOpQuality = 9,
  kOpLayer = 10,
  kOpBmp = 11,
  kOpJpeg = 13,
  kOpCacheGroup = 14,
  kOpCacheGroup2 = 15,
};

// FILEGET's descriptors.
enum : int {
  kGetFolder = 0,
  kGetGameFile = 1,
  kGetImage = 2,
  kGetSound = 3,
  kGetExists = 4,
  kGetSize = 5,
  kGetProgram = 6,
  kGetResult = 7,
};

// Longest wait between two looks at the window's events in waitForProgram; a larger value makes
// the window answer more slowly.
constexpr uint32_t kWaitPollMs = 10;

std::string pathArgument(Runtime& rt, int descriptor) {
  std::string name(argumentText(rt, descriptor));
  slashesToBackslashes(name);
  return name;
}

// --- FILEOP's steps ------------------------------------------------------------------

void loadIntoMemoryCache(Runtime& rt, const std::string& name, int64_t groupValue) {
  // Groups are numbered from 1 in scripts and from 0 in the array, so value 1 is memoryCache[0].
  // Values out of range are ignored.
  if (groupValue < 1 || groupValue > kMemoryCacheGroups || name.empty()) return;
  FileImage file;
  // Loading comes before the slot is touched, so a failed load leaves an earlier entry of that
  // name as it was.
  if (loadFile(rt, file, name, false) != kLoadOk) return;
  auto& group = rt.resource.memoryCache[groupValue - 1];
  CachedFile* slot = nullptr;
  for (CachedFile& entry : group) {
    if (entry.used && equalsIgnoreAsciiCase(entry.name, name)) slot = &entry;
  }
  if (!slot) {
    // A full group takes no new name, but a name it already holds is still reloaded in place.
    if (group.size() >= kMemoryCacheSlots) return;
    slot = &group.emplace_back();
  }
  slot->used = true;
  slot->name = name;
  slot->mediaKind = file.mediaKind != MediaKind::Unknown ? file.mediaKind : mediaKindFromName(name);
  slot->bytes = std::move(file.data);
}

int exportLayerToFile(Runtime& rt, const std::string& name) {
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  const std::string layerPath(argumentText(rt, kOpLayer));
  if (findLayerAt(rt, layerPath, normalised, groupFlag, node) < 0) return -1;
  const Layer* layer = layerOf(node);
  if (!layer) {
    reportAt(rt, kLayerMissingCode, true, commandName(rt, kCommandFileOp), layerPath);
    return -1;
  }
  int64_t value = 0;
  LayerExportFormat format = LayerExportFormat::Png;
  // A switch counts only with the value 1. BMP is tested first and wins over JPEG; with neither,
  // the format stays PNG.
  if (presentInteger(rt, kOpBmp, value) && value == 1) format = LayerExportFormat::Bmp;
  else if (presentInteger(rt, kOpJpeg, value) && value == 1) format = LayerExportFormat::Jpeg;
  // Kept optional so that a given 0 differs from no setting at all.
  std::optional<int64_t> setting;
  if (presentInteger(rt, kOpQuality, value)) setting = value;
  if (rt.app.stop) return -1;
  const std::string host = scriptPathOnDisk(rt, kCommandFileOp, exportFileName(name, format));
  // A refused path returns 0, not -1, so FILEOP goes on with its later steps.
  if (host.empty()) return 0;
  exportLayer(rt, *layer, format, setting, host);
  forgetFolderListings(rt);
  return 0;
}

bool copyFileContents(const std::string& source, const std::string& target) {
  // The source is opened first: if it cannot be read, an existing target is not truncated.
  std::FILE* in = openRegularFile(source);
  if (!in) return false;
  std::FILE* out = std::fopen(target.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  while (ok) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got == 0) break;
    ok = std::fwrite(buffer, 1, got, out) == got;
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  ok = ok && !std::ferror(in);
  std::fclose(in);
  // fclose writes out what is still buffered, so its failure counts as a failed copy. It stands
  // before ok in the expression so that the file is closed even after an earlier error.
  if (out) ok = std::fclose(out) == 0 && ok;
  return ok;
}

void copyFile(Runtime& rt, const std::string& from, const std::string& to) {
  const std::string source = scriptPathOnDisk(rt, kCommandFileOp, from);
  if (source.empty()) return;
  const std::string target = scriptPathOnDisk(rt, kCommandFileOp, to);
  // Copying a file onto itself must stop here, because opening the target with "wb" would empty
  // the source before it is read.
  if (target.empty() || source == target) return;
  copyFileContents(source, target);
  forgetFolderListings(rt);
}

void deleteSaveFile(Runtime& rt, std::string name) {
  // Restricts deletion to ".sd" names: "slot1" becomes "slot1.sd" and "notes.txt" becomes
  // "notes.txt.sd", while "SLOT1.SD" stays as it is.
  if (!endsWithIgnoreAsciiCase(name, ".sd")) name += ".sd";
  const std::string host = scriptPathOnDisk(rt, kCommandFileOp, name);
  if (host.empty()) return;
  // Tested on the resolved path, not on the script's name. scriptPathOnDisk also admits the game
  // folder, where nothing may be deleted as a save.
  if (!insideSaveFolder(rt, host)) {
    reportPathRefused(rt, kCommandFileOp, name);
    return;
  }
  if (isRegularFile(host)) removeFile(host);
  forgetFolderListings(rt);
}

// The parameters as separate arguments: split at spaces, double quotes group.
std::vector<std::string> splitParameters(const std::string& text) {
  // For example, -a "b c" d"e f" gives three arguments: -a, then b c, then de f.
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, inWord = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Noted apart from the word's text, so that an empty pair of quotes still yields an empty
      // argument.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // Also ends a word whose closing quote is missing; it then runs to the end of the text, spaces
  // included.
  if (inWord) out.push_back(word);
  return out;
}

// A mail address has no "://", so its prefix is tested separately, and only at the start.
bool isUrl(std::string_view target) {
  return target.find("://") != std::string_view::npos || target.rfind("mailto:", 0) == 0;
}

// The command that opens `name`: an executable of the game folder runs with the
// parameters, anything else goes to the desktop's opener. Empty when nothing can.
std::vector<std::string> openCommand(Runtime& rt, const std::string& rawName) {
  // Must come before the slashes are turned into backslashes, which would destroy the "://" that
  // marks a URL.
  if (isUrl(rawName)) return openerCommand(cp932ToUtf8(rawName));
  std::string name = rawName;
  slashesToBackslashes(name);
  const std::string host = scriptPathOnDisk(rt, kCommandFileOp, name);
  if (host.empty()) return {};
  if (isRegularFile(host) && !findProgram(host).empty()) {
    // The program comes first and each parameter stays an element of its own, so a quoted
    // parameter with spaces arrives whole.
    std::vector<std::string> argv{host};
    for (std::string& p : splitParameters(cp932ToUtf8(argumentText(rt, kOpParameters)))) argv.push_back(std::move(p));
    return argv;
  }
  if (!isRegularFile(host) && !isDirectory(host)) return {};
  return openerCommand(host);
}

// Waits for the program without a limit, but keeps taking the window's events so
// that the desktop does not take the game for hung; a quit ends the wait.
void waitForProgram(Runtime& rt, ChildProcess& child) {
  int status = 0;
  // Each round waits at most kWaitPollMs for the child and then handles window events. When the
  // game stops, the function returns although the child may still be running.
  while (!waitForChild(child, kWaitPollMs, status)) {
    handlePendingWindowEvents(rt);
    if (rt.app.stop) return;
  }
}

void openWithProgram(Runtime& rt, bool wait) {
  // Takes the raw argument instead of pathArgument's result, because openCommand has to see a URL
  // with its slashes.
  const std::vector<std::string> argv = openCommand(rt, std::string(argumentText(rt, kOpPath)));
  if (argv.empty()) return;
  if (!wait) {
    startDetached(argv);
    return;
  }
  ChildProcess child;
  if (startChild(child, argv, rt.app.workFolder, {})) waitForProgram(rt, child);
}

// --- FILEGET's answers -------------------------------------------------------------

bool gameFileExists(Runtime& rt, const std::string& name) {
  FileImage file;
  return !name.empty() && lookUpFile(rt, file, name) > 0;
}

// The name is tried as given and then with each extension appended, not replaced: "title" leads to
// "title.bmp", and "title.jpg" to "title.jpg.bmp".
bool existsTrying(Runtime& rt, const std::string& name, std::initializer_list<const char*> extensions) {
  if (gameFileExists(rt, name)) return true;
  for (const char* extension : extensions) {
    if (gameFileExists(rt, name + extension)) return true;
  }
  return false;
}

}  // namespace

int commandFileOp(Runtime& rt) {
  if (readArguments(rt, kCommandFileOp) != 0) return -1;
  const std::string path = pathArgument(rt, kOpPath);
  std::string folder = pathArgument(rt, kOpFolder);
  // An empty folder stays empty; adding the backslash would turn it into a root path.
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  int64_t value = 0;
  if (presentInteger(rt, kOpCacheGroup, value) && value != 0) loadIntoMemoryCache(rt, path, value);
  if (presentInteger(rt, kOpCacheGroup2, value)) loadIntoMemoryCache(rt, path, value);
  // Of the steps, only a failed layer export ends the command at once; a step whose path is
  // refused is merely skipped.
  if (hasArgument(rt, kOpLayer) && exportLayerToFile(rt, path) < 0) return -1;
  if (hasArgument(rt, kOpMakeFolder) && hasArgument(rt, kOpFolder)) {
    const std::string host = scriptPathOnDisk(rt, kCommandFileOp, folder);
    if (!host.empty()) makeDirectories(host);
    forgetFolderListings(rt);
  }
  if (hasArgument(rt, kOpCopy)) copyFile(rt, path, pathArgument(rt, kOpDestination));
  if (hasArgument(rt, kOpDelete)) {
    // The file and the folder are separate requests, so one command can delete a save and then the
    // folder it leaves empty.
    if (hasArgument(rt, kOpPath)) deleteSaveFile(rt, path);
    if (hasArgument(rt, kOpFolder)) {
      const std::string host = scriptPathOnDisk(rt, kCommandFileOp, folder);
      // The working folder itself is excluded from removal.
      if (!host.empty() && host != rt.app.workFolder) removeEmptyFolder(host);
      forgetFolderListings(rt);
    }
  }
  if (hasArgument(rt, kOpOpen)) openWithProgram(rt, false);
  if (hasArgument(rt, kOpRun)) openWithProgram(rt, true);
  return rt.app.stop ? -1 : 0;
}

int commandFileGet(Runtime& rt) {
  if (readArguments(rt, kCommandFileGet) != 0) return -1;
  int kind = -1;
  for (int d = kGetFolder; d <= kGetSound; ++d) {
    // No break, so the highest descriptor present wins: with 1 and 3 given, kind is 3. The value
    // also serves as the descriptor the name is read from.
    if (hasArgument(rt, d)) kind = d;
  }
  if (kind < 0 || !hasArgument(rt, kGetResult)) return 0;
  const std::string name = pathArgument(rt, kind);
  const VariableRef target = argumentReference(rt, kGetResult);
  if (rt.app.stop) return -1;
  if (pathLeavesGame(name)) {
    reportPathRefused(rt, kCommandFileGet, name);
    // The result variable keeps its old value after a refusal.
    return 0;
  }
  // One question is answered per command: existence goes before size, and size before the program.
  if (hasArgument(rt, kGetExists)) {
    bool exists = false;
    switch (kind) {
      case kGetFolder: exists = isDirectory(scriptPathOnDisk(rt, kCommandFileGet, name)); break;
      case kGetGameFile: exists = gameFileExists(rt, name); break;
      case kGetImage: exists = existsTrying(rt, name, {".bmp", ".png", ".jpg", ".gif", ".psd"}); break;
      default: exists = existsTrying(rt, name, {".ogg", ".wav"}); break;
    }
    storeResultInteger(rt, target, exists ? 1 : 0);
  } else if (hasArgument(rt, kGetSize)) {
    int64_t size = 0;
    if (kind == kGetGameFile) {
      const std::string host = findLoosePath(rt, name);
      // 0 stands for an empty file as well as for one that was not found on disk or whose size
      // could not be read. The other kinds of name also get 0.
      size = host.empty() ? 0 : std::max<int64_t>(fileSize(host), 0);
    }
    storeResultInteger(rt, target, size);
  } else if (hasArgument(rt, kGetProgram)) {
    std::string program;
    // A folder has no program looked up, and a file not found on disk has none either; both leave
    // the text empty, and an empty result is stored.
    if (kind != kGetFolder) {
      const std::string host = findLoosePath(rt, name);
      if (!host.empty()) program = associatedProgram(host);
    }
    if (program.empty()) storeResultEmpty(rt, target);
    else storeResultText(rt, target, utf8ToCp932(program));
  }
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
