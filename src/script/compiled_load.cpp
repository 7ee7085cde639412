/*
 * Loads the compiled files into the runtime at startup and answers lookups on the result. Each
 * loader reads a whole file, parses it into a local struct and moves the parts into the runtime
 * only after the parse succeeded, so a damaged file does not replace loaded data.
 * loadCompiledFiles runs the loaders in a fixed order and stops at the first non-zero result;
 * failure is -1 in some loaders and 1 in others, so test against zero. findLabel and the name
 * functions read the tables filled here.
 */
#include "script/compiled_load.h"

#include <cstdio>

#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "script/compiled_load_internal.h"
#include "script/variable_store.h"
#include "shared/checksum.h"
#include "shared/message_codes.h"

namespace tamsel {

// Variable numbers are 16-bit in expressions and definitions, so a larger table
// could never be used; a count beyond it marks a damaged totals file.
constexpr uint32_t kMaxVariableCount = kMaxVariableRecords - 1;

// The detailed problem text goes to stderr only, with the name converted to UTF-8. The report call
// receives the general code and the name in its original encoding.
void reportDamagedFile(Runtime& rt, std::string_view name, const std::string& problem) {
  std::fprintf(stderr, "tamsel: %s: %s\n", cp932ToUtf8(name).c_str(), problem.c_str());
  report(rt, kDamagedFileCode, true, name);
}

namespace {

bool loadWhole(Runtime& rt, FileImage& image, const char* name, bool reportMissing) {
  return loadFile(rt, image, name, reportMissing) == kLoadOk;
}

}  // namespace

int loadErrorTexts(Runtime& rt) {
  FileImage image;
  if (!loadWhole(rt, image, kErrorTextsFile, true)) return -1;
  ErrorTextFile file;
  std::string problem;
  if (!readErrorTexts(image.data.data(), image.data.size(), kMaxErrorTexts, file, problem)) {
    reportDamagedFile(rt, kErrorTextsFile, problem);
    return -1;
  }
  auto& texts = rt.errors.fileTexts;
  texts.clear();
  // The local struct is discarded afterwards, so its texts can be moved instead of copied.
  for (ErrorTextEntry& entry : file.entries) texts.push_back({entry.code, std::move(entry.text)});
  return 0;
}

int loadCommandDefinitions(Runtime& rt) {
  FileImage image;
  if (!loadWhole(rt, image, kCommandDefinitionsFile, true)) return -1;
  CommandDefinitionFile file;
  std::string problem;
  if (!readCommandDefinitions(image.data.data(), image.data.size(), file, problem)) {
    reportDamagedFile(rt, kCommandDefinitionsFile, problem);
    return -1;
  }
  CompiledState& compiled = rt.script.compiled;
  compiled.commands = std::move(file.commands);
  compiled.errnoTexts = std::move(file.errnoTexts);
  compiled.inputCodeMap = file.inputCodeMap;
  // Comes after the new commands are stored, since the call is given nothing but the runtime.
  fillHandlerTable(rt);
  return 0;
}

int loadScriptTotals(Runtime& rt) {
  FileImage image;
  if (!loadWhole(rt, image, kScriptTotalsFile, true)) return -1;
  ScriptTotalsFile file;
  std::string problem;
  if (!readScriptTotals(image.data.data(), image.data.size(), file, problem)) {
    reportDamagedFile(rt, kScriptTotalsFile, problem);
    return -1;
  }
  // A file with another version can still parse, so this is tested separately and reported under
  // its own code.
  if (file.header.version != kCompiledVersion) {
    reportPlain(rt, kCompiledVersionCode, true);
    return -1;
  }
  if (file.variableCount > kMaxVariableCount) {
    reportDamagedFile(rt, kScriptTotalsFile, "the variable count " + std::to_string(file.variableCount) +
                                                 " is beyond the 16-bit variable numbers");
    return -1;
  }
  CompiledState& compiled = rt.script.compiled;
  compiled.variableCount = file.variableCount;
  compiled.publishedCount = file.publishedCount;
  // The stored value is the highest variable number, and numbers start at 0: a value of 10 needs
  // 11 records. A failure of the table creation is passed on as this loader's result.
  return createVariableTable(rt, static_cast<uint64_t>(file.variableCount) + 1);
}

int loadScriptList(Runtime& rt) {
  FileImage image;
  if (!loadWhole(rt, image, kScriptListFile, true)) return 1;
  ScriptListFile file;
  std::string problem;
  if (!readScriptList(image.data.data(), image.data.size(), file, problem)) {
    reportDamagedFile(rt, kScriptListFile, problem);
    return 1;
  }
  CompiledState& compiled = rt.script.compiled;
  const size_t count = file.entries.size();
  compiled.scriptNames.assign(count, std::string());
  compiled.bodies.clear();
  // Clearing first means that no body from an earlier load survives; each script starts with a
  // default-constructed one.
  compiled.bodies.resize(count);
  for (ScriptListEntry& entry : file.entries) {
    // The number is used as an index, so it must be below the entry count: with 3 entries, 0 to 2
    // are valid. Entries may come in any order. If a number occurs twice, the later name wins and
    // the number left out keeps an empty name.
    if (entry.number >= count) {
      reportPlain(rt, kScriptNumberRangeCode, true);
      return 1;
    }
    compiled.scriptNames[entry.number] = std::move(entry.fileName);
  }
  return 0;
}

int loadVariableDefinitions(Runtime& rt) {
  FileImage image;
  if (!loadWhole(rt, image, kVariablesFile, true)) return 1;
  VariableFile file;
  std::string problem;
  if (!readVariables(image.data.data(), image.data.size(), file, problem)) {
    reportDamagedFile(rt, kVariablesFile, problem);
    return 1;
  }
  // The parse above serves as a check only. The runtime keeps the raw file bytes, header included,
  // and the parsed definitions are dropped.
  rt.script.variables.definitions = std::move(image.data);
  return 0;
}

int loadLabels(Runtime& rt) {
  FileImage image;
  // Unlike the other loaders, this one asks for no report when the file cannot be loaded, yet it
  // still returns failure and so ends the whole load.
  if (!loadWhole(rt, image, kLabelsFile, false)) return -1;
  LabelFile file;
  std::string problem;
  if (!readLabels(image.data.data(), image.data.size(), file, problem)) {
    reportDamagedFile(rt, kLabelsFile, problem);
    return -1;
  }
  CompiledState& compiled = rt.script.compiled;
  compiled.labels = std::move(file.labels);
  compiled.labelFirstIndex = file.firstIndex;
  // Labels with top byte 0 lead the sorted table, so a search for them can start at 0 whatever the
  // file stored there.
  compiled.labelFirstIndex[0] = 0;
  return 0;
}

int loadCompiledFiles(Runtime& rt) {
  // The texts are loaded first, so they are in place when a later step reports a problem.
  if (loadErrorTexts(rt) != 0) return 1;
  if (loadCommandDefinitions(rt) != 0) return 1;
  if (loadScriptTotals(rt) != 0) return 1;
  if (loadScriptList(rt) != 0) return 1;
  if (loadVariableDefinitions(rt) != 0) return 1;
  // Needs the variable table created by loadScriptTotals and the definitions stored just before.
  if (initialiseVariables(rt, 1, 0) != 0) return 1;
  if (loadLabels(rt) != 0) return 1;
  return 0;
}

int32_t findLabel(const Runtime& rt, const char* name, size_t length) {
  const CompiledState& compiled = rt.script.compiled;
  const uint32_t hash = crc32(name, length);
  const auto& labels = compiled.labels;
  const std::string_view wanted(name, length);
  // Starts at the first label that shares the top byte of the hash. The bound also covers a start
  // index at or past the end, for which the loop does not run and the result is -1.
  for (size_t i = compiled.labelFirstIndex[hash >> 24]; i < labels.size(); ++i) {
    // Comparing the hashes first rejects most labels cheaply; the name comparison then settles
    // different names with equal CRCs.
    if (labels[i].hash == hash && labels[i].name == wanted) return static_cast<int32_t>(i);
  }
  return -1;
}

// An id outside the table gives an empty view. Otherwise the view points into the command table
// and is valid only until that table changes.
std::string_view commandName(const Runtime& rt, int id) {
  const auto& commands = rt.script.compiled.commands;
  if (id < 0 || static_cast<size_t>(id) >= commands.size()) return {};
  return commands[id].name;
}

// Checks the command id and then the descriptor index, so either one out of range gives an empty
// view.
std::string_view descriptorName(const Runtime& rt, int id, size_t descriptor) {
  const auto& commands = rt.script.compiled.commands;
  if (id < 0 || static_cast<size_t>(id) >= commands.size()) return {};
  const auto& arguments = commands[static_cast<size_t>(id)].arguments;
  return descriptor < arguments.size() ? std::string_view(arguments[descriptor].name) : std::string_view();
}

}  // namespace tamsel
