#pragma once
// Small compiled games built in memory for tests of the executor and the commands:
// scripts are lists of command instances with their argument records, written with
// the shared writers into a temporary game folder and run in a headless runtime.
//
// Two test commands are defined on ids no game uses:
//   PROBE (25): 0 value (numeric), 1 text (string); appends what it was given,
//               with the running task's name and the frame number, to probes()
//   SET (26):   0 variable (numeric: the variable the expression names),
//               1 value (numeric); stores the value into that variable

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "script/compiled_body.h"
#include "script/compiled_configuration.h"
#include "script/compiled_files.h"
#include "script/expression_builder.h"
#include "support/test_support.h"

namespace tamsel::test {

constexpr uint8_t kProbeId = 25;
constexpr uint8_t kSetId = 26;

// What one PROBE saw.
struct Probe {
  std::string task;
  uint64_t frame = 0;
  uint32_t time = 0;
  int64_t value = 0;
  std::string text;
};

// A script body under construction.
class ScriptText {
 public:
  // Appends a command; returns its index.
  int add(uint8_t id, std::vector<ArgumentRecordData> records = {});
  // A record with an expression (integer value type by default).
  ArgumentRecordData value(uint8_t descriptor, const Expression& code, uint8_t valueType = kValueInteger);
  ArgumentRecordData value(uint8_t descriptor, int64_t number) { return value(descriptor, Expression().integer(number)); }
  ArgumentRecordData text(uint8_t descriptor, const std::string& literal);
  // A record holding a command index (jump targets of IF, ELSEIF and LOOP).
  static ArgumentRecordData target(uint8_t descriptor, uint32_t index);
  // Sets the command index held by record `position` (1-based) of command `command`.
  void setTarget(int command, int position, uint32_t index);

  // Structured helpers following the compiler's layout: IF's record 2 names the
  // first command of the next branch (an ELSEIF, or the command after ELSE), record 3
  // the IFEND; a taken branch ends with ELSE, which jumps to the IFEND.
  int beginIf(const Expression& condition);
  void elseIf(int ifCommand, const Expression& condition);
  void elseBranch(int ifCommand);
  void endIf(int ifCommand);
  int beginLoop(const Expression& count);
  void endLoop(int loopCommand);
  void probe(int64_t number) { add(kProbeId, {value(0, number)}); }
  void probe(const Expression& e, uint8_t valueType = kValueInteger) { add(kProbeId, {value(0, e, valueType)}); }
  void set(uint16_t variable, const Expression& e) { add(kSetId, {value(0, Expression().read(variable)), value(1, e)}); }
  void set(uint16_t variable, int64_t number) { set(variable, Expression().integer(number)); }

  int size() const { return static_cast<int>(body.commands.size()); }
  ScriptBodyFile body;

 private:
  std::map<int, int> lastBranch_;  // IF command -> its last branch command (IF or ELSEIF)
  uint32_t nextLine_ = 1;
};

// A game: script 0 "main.tms", more on request; the standard command definitions
// for the commands the tests use; user variables 1000.. as declared.
class ScriptGame {
 public:
  ScriptGame();
  ~ScriptGame();
  ScriptGame(const ScriptGame&) = delete;
  ScriptGame& operator=(const ScriptGame&) = delete;

  ScriptText& script(uint32_t number = 0);
  // A label at the current end of `script` (or at `index`), with the depths given.
  void label(const std::string& name, uint32_t script = 0, int index = -1, uint8_t ifDepth = 0,
             uint8_t loopDepth = 0);
  void integerVariable(uint16_t number, int64_t initial = 0, std::vector<uint32_t> dimensions = {});
  void textVariable(uint16_t number, const std::string& initial = "", std::vector<uint32_t> dimensions = {});
  // Replaces a command's descriptors (for range checks and argument kinds).
  void define(int id, const std::string& name, std::vector<ArgumentDescriptor> descriptors);

  // Writes the game and starts a headless runtime on it; false when start-up failed.
  bool start();
  // Runs up to `count` frames; false once the program stopped.
  bool frames(int count);

  Runtime& runtime() { return *rt_; }
  std::vector<uint32_t> codes() const;
  const std::vector<Probe>& probes() const;
  std::vector<int64_t> probeValues() const;
  int64_t integer(uint16_t variable) const;
  std::string text(uint16_t variable) const;
  const TempFolder& folder() const { return folder_; }

  // The files as they will be written.
  CommandDefinitionFile commands;
  ErrorTextFile errors;
  ConfigurationFile configuration;
  VariableFile variables;
  std::vector<LabelEntry> labels;
  std::vector<std::string> scriptNames{"main.tms"};

  void write() const { writeTo(folder_); }
  // Writes the compiled files into `folder`/`tmbin`, the configuration under the
  // name `configurationName`.
  void writeTo(const TempFolder& folder, const std::string& tmbin = "tmbin",
               const std::string& configurationName = "tmcfg.tbn") const;

 private:
  std::map<uint32_t, ScriptText> scripts_;
  std::vector<Probe> probes_;
  TempFolder folder_;
  std::unique_ptr<Runtime> rt_;
};

// A complete game whose only task waits forever, one frame at a time.
void writeIdleGame(const TempFolder& folder, const std::string& tmbin = "tmbin",
                   const std::string& configurationName = "tmcfg.tbn");

}  // namespace tamsel::test
