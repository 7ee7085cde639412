/*
 * Reads comma-separated data files into a string array or counts their lines or fields. Both
 * commands load the whole file named by argument 0 and walk it with the shared line and field
 * splitters, whose callbacks return false to stop early.
 */
#include "commands/data_file_commands.h"

#include <string>
#include <string_view>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "commands/csv_text.h"
#include "resource/file_lookup.h"
#include "script/variable_store.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Scripts may write "/" between folders; packs and the look-up use "\".
bool loadDataFile(Runtime& rt, FileImage& file) {
  std::string name(argumentText(rt, 0));
  slashesToBackslashes(name);
  return loadFile(rt, file, name, true) == kLoadOk;
}

std::string_view textOf(const FileImage& file) {
  // The view points into the file's buffer, so it must be taken after the last change to that
  // buffer.
  return std::string_view(reinterpret_cast<const char*>(file.data.data()), file.data.size());
}

}  // namespace

int commandCsvRead(Runtime& rt) {
  if (readArguments(rt, kCommandCsvRead) != 0) return -1;
  if (!hasArgument(rt, 2)) return 0;
  const int64_t wantedLine = argumentInteger(rt, 1, 0);
  const uint32_t target = argumentReference(rt, 2).number;
  if (rt.app.stop) return -1;
  FileImage file;
  if (!loadDataFile(rt, file)) return -1;
  // The added line end yields one more empty line: "a,b" is read as "a,b" and then "", which
  // becomes an empty third element when all lines are read.
  file.data.push_back('\r');
  file.data.push_back('\n');

  const ScriptVariable* variable = findVariable(rt, target);
  // An unknown variable gets capacity 0, so nothing is stored.
  const int64_t capacity = variable ? variable->elementCount : 0;
  int64_t element = 0;
  int64_t lineNumber = 0;
  bool failed = false;
  forEachCsvLine(textOf(file), [&](std::string_view line) {
    ++lineNumber;
    if (wantedLine >= 1 && lineNumber != wantedLine) return lineNumber < wantedLine;
    forEachCsvField(line, [&](std::string_view field) {
      if (element >= capacity) return false;
      failed = storeString(rt, target, element++, field) != 0;
      return !failed;
    });
    return !failed && element < capacity && wantedLine < 1;
  });
  return rt.app.stop ? -1 : 0;
}

int commandCsvCount(Runtime& rt) {
  if (readArguments(rt, kCommandCsvCount) != 0) return -1;
  const bool lines = hasArgument(rt, 1);
  const bool fields = hasArgument(rt, 2);
  if (!lines && !fields) return 0;
  FileImage file;
  if (!loadDataFile(rt, file)) return -1;

  const int64_t onlyLine = fields && lines ? argumentInteger(rt, 1) : 0;
  int64_t count = 0;
  int64_t lineNumber = 0;
  forEachCsvLine(textOf(file), [&](std::string_view line) {
    ++lineNumber;
    if (!fields) {
      ++count;
      return true;
    }
    if (onlyLine >= 1 && lineNumber != onlyLine) return lineNumber < onlyLine;
    count += static_cast<int64_t>(csvFieldCount(line));
    return onlyLine < 1;
  });
  if (hasArgument(rt, 3)) storeResultInteger(rt, argumentReference(rt, 3), count);
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
