/*
 * Turns a game's compiled files back into script text that the assembler can read.
 * readCompiledFolder loads the .tbn files under lower-case names, and disassemble hands them to a
 * Disassembler, whose run parses the tables and script bodies and then prints configuration, error
 * texts, variables and scripts. The variables must come before the scripts, because printing them
 * fills the name list that expressions rely on. Values appear as infix text only if that text
 * compiles back to the same bytes. What the text cannot carry over is collected as notes at its
 * head.
 */
#include "disassembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "command_set.h"
#include "error_texts.h"
#include "expression.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "script/compiled_body.h"
#include "script/compiled_configuration.h"
#include "script/compiled_files.h"
#include "shared/sjis.h"
#include "system_variables.h"

namespace tamsel::tmasm {
namespace {

// Gaps of up to this many lines are filled with blank lines; larger ones get a "line" directive in
// placeLine.
constexpr size_t kMaxBlankPadding = 4;

// Changes the bytes A to Z only, so the bytes of multi-byte UTF-8 characters pass through
// untouched and the result does not depend on the locale.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Returns false if the file cannot be opened or a read fails; in the second case `bytes` holds
// what was read before the failure. An empty file counts as success with no bytes.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t buffer[65536];
  size_t got;
  bytes.clear();
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  // fread gives 0 both at the end of the file and on an error, so the stream has to be asked which
  // it was, and before fclose ends its life.
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Compared as the bytes they are written as; the standard set's bytes never change.
bool standardDefinitions(const CommandDefinitionFile& commands) {
  // The standard set is serialised once and kept, because run asks twice, once in each pass.
  static const std::vector<uint8_t> standard = writeCommandDefinitions(standardCommandDefinitions());
  return writeCommandDefinitions(commands) == standard;
}

// The real value is compared by its bits: 0.0 and -0.0 count as different, and a NaN equals the
// same NaN, neither of which == would give.
bool sameVariable(const VariableDefinition& a, const VariableDefinition& b) {
  return a.scope == b.scope && a.scriptNumber == b.scriptNumber && a.number == b.number && a.type == b.type &&
         a.dimensions == b.dimensions && a.integerValue == b.integerValue &&
         std::memcmp(&a.realValue, &b.realValue, sizeof a.realValue) == 0 && a.initialExpression == b.initialExpression;
}

// Whatever is not 1 or 2 comes out as "str", so printVariables sorts out types outside 1..3 before
// calling this.
const char* typeName(uint8_t type) { return type == 1 ? "int" : type == 2 ? "real" : "str"; }

// The operator code is the index: 0 is "=", 3 is "*=". Codes from 9 up give nullptr, which callers
// must test for before they use the text.
const char* assignText(uint8_t op) {
  static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
  return op < 9 ? ops[op] : nullptr;
}

// A declared variable as the disassembler names it.
struct Named {
  // Points into variables_.definitions, which must stay unchanged while the name list is in use.
  const VariableDefinition* definition;
  std::string name;
};

// Holds the state of one disassembly. It keeps references to the caller's files and error text, so
// both must outlive it, and the namers and contexts it returns capture `this` and must not outlive
// it in turn.
class Disassembler {
 public:
  Disassembler(const CompiledFiles& files, std::string& error) : files_(files), error_(error) {}

  bool run(const std::string& title, std::string& text);

 private:
  // Looks a file up by its bare lower-case name, the form readCompiledFolder stores. A missing
  // file sets the error and gives nullptr.
  const std::vector<uint8_t>* file(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) {
      error_ = "tmbin/" + name + " is missing";
      return nullptr;
    }
    return &it->second;
  }

  // `reader` takes data, size, the output and a problem text, and returns success. Readers that
  // need more parameters are wrapped in a lambda in run. On failure the problem is reported with
  // the file's name in front.
  template <typename Parsed, typename Reader>
  bool parse(const std::string& name, Parsed& out, Reader reader) {
    const std::vector<uint8_t>* bytes = file(name);
    if (!bytes) return false;
    std::string problem;
    if (!reader(bytes->data(), bytes->size(), out, problem)) {
      error_ = "tmbin/" + name + ": " + problem;
      return false;
    }
    return true;
  }

  // Every output line must pass through here and must not contain a line break itself, or
  // mappedLine_ no longer matches the text.
  void emit(const std::string& line) {
    out_ += line;
    out_ += '\n';
    ++mappedLine_;
  }
  void note(const std::string& text) { notes_.push_back(text); }

  // Lines up the next output line with the source line a command carries.
  void placeLine(uint32_t line) {
    if (line == mappedLine_) return;
    if (line > mappedLine_ && line - mappedLine_ <= kMaxBlankPadding) {
      while (mappedLine_ < line) emit("");
      return;
    }
    emit("line " + std::to_string(line));
    // The emit above has counted the directive as a line. This sets the count so that the line
    // following the directive has the number it names.
    mappedLine_ = line;
  }

  void printConfiguration();
  void printErrorTexts();
  void printVariables();
  std::string printValue(uint32_t script, const std::string& code, uint8_t valueType, uint8_t kind, bool labelStyle);
  ExpressionContext contextFor(uint32_t script);
  VariableNamer namerFor(uint32_t script);
  void printScript(uint32_t number, const ScriptBodyFile& body);
  std::string printCommand(uint32_t script, const CommandInstance& command, size_t index, const ScriptBodyFile& body);

  const CompiledFiles& files_;
  std::string& error_;
  std::string out_;
  // The source line number that the next emitted line will have when the text is assembled.
  uint32_t mappedLine_ = 1;
  std::vector<std::string> notes_;

  ConfigurationFile configuration_;
  ErrorTextFile errorTexts_;
  CommandDefinitionFile commands_;
  ScriptTotalsFile totals_;
  ScriptListFile list_;
  VariableFile variables_;
  LabelFile labels_;
  size_t firstUserDefinition_ = 0;  // definitions before it are the standard system variables
  std::vector<Named> named_;        // user definitions with their names
};

// Parsing stops at the first file that fails, so error_ keeps that file's message, and `text` is
// assigned only at the end, after everything was read.
bool Disassembler::run(const std::string& title, std::string& text) {
  if (!parse("tmcfg.tbn", configuration_, readConfiguration) ||
      !parse("tme.tbn", errorTexts_,
             [](const uint8_t* d, size_t s, ErrorTextFile& o, std::string& p) { return readErrorTexts(d, s, 256, o, p); }) ||
      !parse("tmc.tbn", commands_, readCommandDefinitions) || !parse("tmt.tbn", totals_, readScriptTotals) ||
      !parse("tmt_list.tbn", list_, readScriptList) || !parse("tmv.tbn", variables_, readVariables) ||
      !parse("tml.tbn", labels_, readLabels)) {
    return false;
  }
  const size_t scriptCount = list_.entries.size();
  // Indexes the list entries by script number. With as many slots as entries, rejecting numbers
  // that are too large or repeated leaves every slot filled, so the printing loop can use the
  // pointers without a test. Three entries numbered 0, 1, 3 or 0, 1, 1 are both refused.
  std::vector<const ScriptListEntry*> byNumber(scriptCount, nullptr);
  for (const ScriptListEntry& entry : list_.entries) {
    if (entry.number >= scriptCount || byNumber[entry.number]) {
      error_ = "tmbin/tmt_list.tbn: script numbers do not run from 0 without gaps";
      return false;
    }
    byNumber[entry.number] = &entry;
  }
  std::vector<ScriptBodyFile> bodies(scriptCount);
  for (uint32_t n = 0; n < scriptCount; ++n) {
    // The generated name starts with the folder and its separator, six characters, while the map's
    // keys have neither the folder nor upper case.
    std::string name = lowerAscii(scriptBodyFileName(n).substr(6));
    const auto reader = [](const uint8_t* d, size_t s, ScriptBodyFile& o, std::string& p) {
      return readScriptBodyFile(d, s, scriptBodyKey(), o, p);
    };
    if (!parse(name, bodies[n], reader)) return false;
  }

  // Printed twice: the first pass finds the notes that head the text, the second
  // places every command on its source line below them.
  for (int pass = 0; pass < 2; ++pass) {
    const size_t headerLines = 1 + notes_.size();
    out_.clear();
    notes_.clear();
    mappedLine_ = static_cast<uint32_t>(headerLines) + 1;
    if (!standardDefinitions(commands_)) {
      note("the command definitions are the game's own; assembling writes the standard set");
    }
    if (totals_.header.version != kCompiledVersion) {
      note("the script totals carry version " + std::to_string(totals_.header.version));
    }
    printConfiguration();
    printErrorTexts();
    printVariables();
    for (uint32_t n = 0; n < scriptCount; ++n) {
      emit("");
      emit("script \"" + encodeTextLiteral(byNumber[n]->fileName) + "\" " + std::to_string(n));
      printScript(n, bodies[n]);
    }
    // The expected count is at least 999, even when no declared number reaches it. With a highest
    // number of 1203, the count must be 1203 to avoid the note.
    uint32_t highest = 999;
    for (const VariableDefinition& d : variables_.definitions) highest = std::max<uint32_t>(highest, d.number);
    if (totals_.variableCount != highest) {
      note("the variable count " + std::to_string(totals_.variableCount) + " is not the highest declared number");
    }
  }
  text = "; " + title + ", disassembled by tmasm\n";
  for (const std::string& n : notes_) text += "; note: " + n + "\n";
  text += out_;
  return true;
}

void Disassembler::printConfiguration() {
  const ConfigurationFile& c = configuration_;
  const ConfigurationFile defaults;
  emit("config screen " + std::to_string(c.screenWidth) + " " + std::to_string(c.screenHeight));
  emit("config title \"" + encodeTextLiteral(c.title) + "\"");
  // These settings are printed only when they differ from the value given as standard. "published"
  // belongs to the script totals and not to the configuration file, but is set through the same
  // kind of line.
  const struct {
    const char* key;
    uint32_t value, standard;
  } numbers[] = {{"visible", c.visible, defaults.visible},       {"thread", c.framesOnOwnThread, 0},
                 {"debug", c.debugMode, defaults.debugMode},      {"sound", c.soundEnabled, defaults.soundEnabled},
                 {"resizable", c.resizable, defaults.resizable},  {"frame", c.windowFrame, defaults.windowFrame},
                 {"published", totals_.publishedCount, 0}};
  for (const auto& n : numbers) {
    if (n.value != n.standard) emit(std::string("config ") + n.key + " " + std::to_string(n.value));
  }
  auto codes = [&](const char* key, const uint8_t* values, size_t count, std::initializer_list<const char*> names,
                   const uint8_t* standard) {
    if (std::equal(values, values + count, standard)) return;
    // Zeros at the end are dropped, while one between other codes is printed as 0. An image order
    // of 2, 1, 0, 0 that is not the default becomes "config images bmp png"; a code without a name
    // is printed as its number.
    size_t used = count;
    while (used > 0 && values[used - 1] == 0) --used;
    std::string line = std::string("config ") + key;
    for (size_t i = 0; i < used; ++i) {
      const uint8_t code = values[i];
      line += " ";
      line += code >= 1 && code <= names.size() ? names.begin()[code - 1] : std::to_string(code);
    }
    emit(line);
  };
  codes("images", c.imageOrder.data(), 4, {"png", "bmp", "jpg", "gif"}, defaults.imageOrder.data());
  codes("sounds", c.soundOrder.data(), 4, {"ogg", "wav"}, defaults.soundOrder.data());
  if (c.header.tag != defaults.header.tag || c.header.version != defaults.header.version || c.reserved8 != defaults.reserved8 ||
      c.reserved32 != defaults.reserved32 || c.reserved60 != 0) {
    note("the configuration has its own tag, version or reserved bytes; assembling writes tmasm's");
  }
}

// Prints the difference from the default texts if the file begins with the default codes in their
// order; then just changed texts and added codes appear. Otherwise "errors none" drops the
// defaults and the whole list is written out.
void Disassembler::printErrorTexts() {
  const auto& standard = defaultErrorTexts();
  const auto& entries = errorTexts_.entries;
  bool startsWithDefaults = entries.size() >= standard.size();
  for (size_t i = 0; startsWithDefaults && i < standard.size(); ++i) {
    startsWithDefaults = entries[i].code == standard[i].code;
  }
  // Codes after the defaults must be new, or assembling would merge them.
  for (size_t i = standard.size(); startsWithDefaults && i < entries.size(); ++i) {
    for (size_t k = 0; k < i; ++k) startsWithDefaults = startsWithDefaults && entries[k].code != entries[i].code;
  }
  if (!startsWithDefaults) emit("errors none");
  for (size_t i = 0; i < entries.size(); ++i) {
    if (startsWithDefaults && i < standard.size() && entries[i].text == standard[i].text) continue;
    bool repeated = false;
    // Looks back for an earlier entry with the same code. The first one is printed; later ones
    // become a note.
    for (size_t k = 0; k < i; ++k) repeated = repeated || entries[k].code == entries[i].code;
    if (repeated) {
      note("error text " + std::to_string(entries[i].code) + " is given twice; assembling keeps one");
      continue;
    }
    emit("error " + std::to_string(entries[i].code) + " \"" + encodeTextLiteral(entries[i].text) + "\"");
  }
}

// Prints the declarations and rebuilds named_ in each pass. If the file starts with exactly the
// standard system variables, these are left out and found through findSystemVariable instead; if
// one differs, "system_variables off" is printed and every definition is treated as the game's
// own.
void Disassembler::printVariables() {
  static const std::vector<VariableDefinition> system = systemVariableDefinitions();
  const auto& definitions = variables_.definitions;
  bool standardSystem = definitions.size() >= system.size();
  for (size_t i = 0; standardSystem && i < system.size(); ++i) standardSystem = sameVariable(definitions[i], system[i]);
  firstUserDefinition_ = standardSystem ? system.size() : 0;
  if (!standardSystem) emit("system_variables off");
  named_.clear();
  for (size_t i = firstUserDefinition_; i < definitions.size(); ++i) {
    const VariableDefinition& d = definitions[i];
    std::string name = "v" + std::to_string(d.number);
    int copies = 0;
    // Names come from numbers, and several definitions can share one, for instance locals of
    // different scripts. The first definition of 1000 is v1000, the next v1000_2, then v1000_3, so
    // that every name stays unique.
    for (const Named& other : named_) copies += other.definition->number == d.number;
    if (copies > 0) name += "_" + std::to_string(copies + 1);
    named_.push_back({&d, name});
  }
  for (const Named& n : named_) {
    const VariableDefinition& d = *n.definition;
    if ((d.scope != 1 && d.scope != 2) || d.type < 1 || d.type > 3) {
      note("variable definition of " + std::to_string(d.number) + " has scope " + std::to_string(d.scope) + " and type " +
           std::to_string(d.type) + ", which the assembler cannot write");
      continue;
    }
    // Builds, for example, "local int v1000[10] @1000 in 2 = 5": the part after @ fixes the
    // number, and the part after "in" names the script that owns a local.
    std::string line = std::string(d.scope == 1 ? "global " : "local ") + typeName(d.type) + " " + n.name;
    for (size_t k = 0; k < d.dimensions.size(); ++k) line += "[" + std::to_string(d.dimensions[k]) + "]";
    line += " @" + std::to_string(d.number);
    if (d.scope == 2) line += " in " + std::to_string(d.scriptNumber);
    if (d.type == 1 && d.integerValue != 0) line += " = " + std::to_string(d.integerValue);
    if (d.type == 2) {
      double zero = 0.0;
      // Compared by bits, so that an initial value of -0.0 is written out and not taken for the
      // plain zero that can be omitted.
      if (std::memcmp(&d.realValue, &zero, sizeof zero) != 0) {
        Node node;
        node.kind = Node::Kind::Real;
        node.real = d.realValue;
        line += " = " + printExpression(node, nullptr, false);
      }
    }
    // The length 5 is needed because the bytes contain a zero, at which a string built from the
    // bare literal would end. A global's expression is printed for script 0xFFFFFFFF, which stands
    // for no script, so that no script's locals are used for its names.
    if (d.type == 3 && d.initialExpression != std::string("M\x02\x00\"\"", 5)) {
      line += " = " + printValue(d.scope == 2 ? d.scriptNumber : 0xFFFFFFFF, d.initialExpression, kValueString,
                                 kArgumentString, false);
    }
    emit(line);
  }
}

// Supplies the name lookups with which printValue compiles its own text again. It has to agree
// with namerFor: a name that one gives out must lead the other back to the same number, or the
// value falls back to raw form.
ExpressionContext Disassembler::contextFor(uint32_t script) {
  ExpressionContext context;
  context.variables = [this, script](std::string_view text, bool byNumber, VariableInfo& out) {
    // A variable given by number is accepted even when nothing declares it; its type is then taken
    // as integer. Declared variables are tried first, then the system variables.
    if (byNumber) {
      const auto number = static_cast<uint16_t>(std::strtoul(std::string(text).c_str(), nullptr, 10));
      out.number = number;
      out.type = kTypeInteger;
      for (const Named& n : named_) {
        if (n.definition->number == number) {
          out.type = n.definition->type;
          return true;
        }
      }
      if (const SystemVariable* system = findSystemVariable(number)) out.type = system->type;
      return true;
    }
    for (const Named& n : named_) {
      const VariableDefinition& d = *n.definition;
      if (n.name == text && (d.scope == 1 || d.scriptNumber == script)) {
        out.number = d.number;
        out.type = d.type;
        return true;
      }
    }
    const SystemVariable* system = findSystemVariable(text);
    if (!system) return false;
    out.number = system->number;
    out.type = system->type;
    return true;
  };
  // Labels of all scripts are accepted, not just those of the script being printed.
  context.labels = [this](std::string_view name) {
    for (const LabelEntry& label : labels_.labels) {
      if (label.name == name) return true;
    }
    return false;
  };
  return context;
}

// A local of the given script wins over a global with the same number, wherever the two stand in
// the list, which is why the first global is only remembered during the search. System variables
// come next, and an unknown number gives an empty name.
VariableNamer Disassembler::namerFor(uint32_t script) {
  return [this, script](uint16_t number) -> std::string {
    const Named* global = nullptr;
    for (const Named& n : named_) {
      if (n.definition->number != number) continue;
      if (n.definition->scope == 2 && n.definition->scriptNumber == script) return n.name;
      if (n.definition->scope == 1 && !global) global = &n;
    }
    if (global) return global->name;
    const SystemVariable* system = findSystemVariable(number);
    return system ? system->name : std::string();
  };
}

// The infix text of an expression when it compiles back to the same bytes and
// value type under the assembler's rules for the argument kind; else {T HEX}.
std::string Disassembler::printValue(uint32_t script, const std::string& code, uint8_t valueType, uint8_t kind,
                                     bool labelStyle) {
  const auto node = decodeExpression(code);
  if (node) {
    const std::string text = printExpression(*node, namerFor(script), labelStyle);
    std::vector<Token> tokens;
    std::string problem;
    size_t pos = 0;
    CompiledExpression again;
    // Reaching the End token shows that the whole text was consumed. The last two tests reject a
    // number for a string argument and text for a numeric one, unless the value is a bare
    // variable. A problem reported here is no error of the disassembly; it just leads to the raw
    // form.
    if (tokenize(text, tokens, problem) && compileExpression(tokens, pos, contextFor(script), again, problem) &&
        tokens[pos].kind == TokenKind::End && again.code == code && again.valueType == valueType &&
        !(kind == kArgumentString && !again.isText && !again.isBareVariable) &&
        !(kind == kArgumentNumeric && again.isText && !again.isBareVariable)) {
      return text;
    }
  }
  // Also reached when the bytes do not decode. The raw form carries value type and bytes as they
  // are, so nothing is lost.
  return encodeRawExpression(valueType, code);
}

// Returns the command's line without indentation, which printScript adds. Commands the text cannot
// express come back as a line starting with ";", together with a note, so the output still shows
// where they stood.
std::string Disassembler::printCommand(uint32_t script, const CommandInstance& command, size_t index,
                                       const ScriptBodyFile& body) {
  auto codeOf = [&](const ArgumentRecordData& record) {
    // The sum is formed in 64 bits so that large values in a record cannot wrap around and pass
    // the test. A record reaching past the expression bytes gives an empty string.
    if (static_cast<uint64_t>(record.offset) + record.length > body.expressions.size()) return std::string();
    return std::string(reinterpret_cast<const char*>(body.expressions.data()) + record.offset, record.length);
  };
  const std::vector<ArgumentRecordData>& args = command.arguments;
  const bool known = command.id < commands_.commands.size();
  const std::string name = known ? cp932ToUtf8(commands_.commands[command.id].name) : "";
  const std::string where = "script " + std::to_string(script) + " command " + std::to_string(index);
  for (const ArgumentRecordData& a : args) {
    // MSGEND is left out because its own case below checks this byte along with the rest of the
    // mark.
    if (a.unused != 0 && !(command.id == kCommandMessageEnd)) note(where + ": a record has a non-zero spare byte");
  }
  if (command.unused != 0) note(where + ": the command record has non-zero spare bytes");

  switch (command.id) {
    case 39:  // an assignment, when it has the shape the assembler writes
      if (args.size() == 2 && args[0].descriptor == 0 && args[1].descriptor == 1 && args[1].assignOperator == 0 &&
          assignText(args[0].assignOperator)) {
        const std::string target = printValue(script, codeOf(args[0]), args[0].valueType, kArgumentRaw, false);
        const std::string value = printValue(script, codeOf(args[1]), args[1].valueType, kArgumentRaw, false);
        const auto targetNode = decodeExpression(codeOf(args[0]));
        const auto valueNode = decodeExpression(codeOf(args[1]));
        const bool targetText = args[0].valueType >= 3, valueText = args[1].valueType >= 3;
        // A raw value, a target that is neither variable nor element, text mixed with numbers, or
        // text with an operator other than = and += does not fit the short form. The command then
        // drops through to the general form with its name and named arguments.
        if (target[0] != '{' && value[0] != '{' && targetNode &&
            (targetNode->kind == Node::Kind::Read || targetNode->kind == Node::Kind::Element) &&
            targetText == valueText && !(targetText && args[0].assignOperator > 1)) {
          return target + " " + assignText(args[0].assignOperator) + " " + value;
        }
      }
      break;
    case kCommandIf:
    case kCommandElseIf:
    case kCommandLoop: {
      // The counts match the rows of the command set: condition, next and end for IF, two
      // arguments for ELSEIF and LOOP. Only the first is printed; the others are not looked at.
      const size_t records = command.id == kCommandIf ? 3 : 2;
      if (args.size() == records && args[0].descriptor == 0 && args[0].assignOperator == 0) {
        const std::string code = codeOf(args[0]);
        // A LOOP whose count is exactly these bytes is printed without a count.
        if (command.id == kCommandLoop && code == std::string("B\x01\x00\xFF", 4) && args[0].valueType == 1) {
          return name;
        }
        return name + " " + printValue(script, code, args[0].valueType, kArgumentNumeric, false);
      }
      note(where + ": " + name + " does not have the records the assembler writes");
      return "; " + name + " (records the assembler cannot write)";
    }
    case kCommandElse:
    case kCommandIfEnd:
    case kCommandLoopEnd:
      if (!args.empty()) note(where + ": " + name + " carries records the assembler does not write");
      return name;
    case kCommandMessageEnd: {
      // The mark spreads the script number over two fields, low byte in valueType and the rest in
      // assignOperator, and puts the command index in length. In script 300 these are 44 and 1,
      // since 300 = 256 + 44.
      const bool standard = args.size() == 1 && args[0].descriptor == 0 && args[0].unused == 0 &&
                            args[0].valueType == (script & 0xFF) && args[0].assignOperator == (script >> 8) &&
                            args[0].length == index && args[0].offset == 0;
      if (!standard) note(where + ": MSGEND carries another mark than the assembler writes");
      return name;
    }
    case kCommandText:
      // The record points at the text itself and not at an expression, so it is quoted directly
      // without going through printValue.
      if (args.size() == 1 && args[0].descriptor == 0) {
        if (args[0].valueType != kValueString || args[0].assignOperator != 0) note(where + ": TEXT record differs");
        return name + " \"" + encodeTextLiteral(codeOf(args[0])) + "\"";
      }
      break;
    default:
      break;
  }
  if (!known) {
    note(where + ": command id " + std::to_string(command.id) + " has no definition");
    return "; command id " + std::to_string(command.id);
  }
  const CommandDefinition& definition = commands_.commands[command.id];
  std::string line = name;
  for (size_t i = 0; i < args.size(); ++i) {
    const ArgumentRecordData& a = args[i];
    if (a.descriptor >= definition.arguments.size()) {
      note(where + ": an argument names descriptor " + std::to_string(a.descriptor) + " that " + name + " lacks");
      continue;
    }
    const ArgumentDescriptor& descriptor = definition.arguments[a.descriptor];
    // Arguments may use the first five operators only, = to /=. Another code is noted and printed
    // as "=", so the argument itself is kept.
    const char* op = a.assignOperator <= 4 ? assignText(a.assignOperator) : nullptr;
    if (!op) {
      note(where + ": operator " + std::to_string(a.assignOperator) + " on an argument");
      op = "=";
    }
    const std::string code = codeOf(a);
    const bool labelArgument = (command.id == kCommandGoto || command.id == kCommandGosub) && a.descriptor == 0;
    const std::string value = printValue(script, code, a.valueType, descriptor.kind, labelArgument);
    // The label of GOTO and GOSUB stands without its name when it comes first with a plain "="; in
    // any other position it is written as name, operator and value like the rest.
    if (labelArgument && i == 0 && a.assignOperator == 0) {
      line += " " + value;
    } else {
      line += " " + cp932ToUtf8(descriptor.name) + op + value;
    }
  }
  return line;
}

void Disassembler::printScript(uint32_t number, const ScriptBodyFile& body) {
  std::vector<const LabelEntry*> labels;
  for (const LabelEntry& label : labels_.labels) {
    if (label.scriptNumber != number) continue;
    // An index equal to the number of commands is allowed: it is a label behind the last command.
    // With 10 commands, 0 to 10 are valid.
    if (label.commandIndex < 0 || static_cast<size_t>(label.commandIndex) > body.commands.size()) {
      note("label " + cp932ToUtf8(label.name) + " points outside its script");
      continue;
    }
    labels.push_back(&label);
  }
  // Stable, so that several labels on one command keep the order they have in the label file.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const LabelEntry* a, const LabelEntry* b) { return a->commandIndex < b->commandIndex; });
  size_t next = 0;
  // `next` moves forward only, so this must be called with rising indices and without leaving one
  // out, or the labels behind the gap would not be printed. That is why the loop calls it before
  // it may skip an ELSE.
  auto labelsAt = [&](size_t index) {
    while (next < labels.size() && static_cast<size_t>(labels[next]->commandIndex) == index) {
      emit("*" + printLabelName(labels[next]->name));
      ++next;
    }
  };
  int depth = 0;  // blocks open, for the indentation
  for (size_t i = 0; i < body.commands.size(); ++i) {
    labelsAt(i);
    const uint8_t id = body.commands[i].id;
    // The ELSE that ends the branch before an ELSEIF is part of the ELSEIF line.
    if (id == kCommandElse && i + 1 < body.commands.size() && body.commands[i + 1].id == kCommandElseIf &&
        body.commands[i].arguments.empty() &&
        !(next < labels.size() && static_cast<size_t>(labels[next]->commandIndex) == i + 1)) {
      // The skipped ELSE takes its line number with it, so a number that differs from the ELSEIF's
      // is kept as a note.
      if (body.commands[i].line != body.commands[i + 1].line) {
        note("script " + std::to_string(number) + " command " + std::to_string(i) +
             ": the ELSE before an ELSEIF stands on line " + std::to_string(body.commands[i].line));
      }
      continue;
    }
    const std::string line = printCommand(number, body.commands[i], i, body);
    const bool closes = id == kCommandIfEnd || id == kCommandLoopEnd;
    const bool branches = id == kCommandElseIf || id == kCommandElse;
    // Lowered before printing, so that the closing command lines up with its opening one. The test
    // for zero keeps a closing command without an opening one from making the indentation
    // negative.
    if (closes && depth > 0) --depth;
    // Comes after the labels have been emitted, because they take up lines of their own that count
    // toward the position.
    placeLine(body.commands[i].line);
    // With two blocks open, an ordinary command is indented by four spaces and an ELSE or ELSEIF
    // by two, level with its IF.
    emit(std::string(2 * static_cast<size_t>(branches && depth > 0 ? depth - 1 : depth), ' ') + line);
    if (id == kCommandIf || id == kCommandLoop) ++depth;
  }
  // Prints the labels behind the last command, which the loop does not reach.
  labelsAt(body.commands.size());
}

}  // namespace

// Finds the folder whatever the case of its name and loads its .tbn files. On a read failure
// `files` keeps what was loaded so far, so callers must go by the return value.
bool readCompiledFolder(const std::string& gameFolder, CompiledFiles& files, std::string& error) {
  std::vector<DirectoryEntry> entries;
  std::string folder;
  if (listDirectory(gameFolder, entries)) {
    for (const DirectoryEntry& entry : entries) {
      if (entry.isDirectory && lowerAscii(entry.name) == "tmbin") folder = gameFolder + "/" + entry.name;
    }
  }
  if (folder.empty() || !listDirectory(folder, entries)) {
    error = "no tmbin folder (a packed game needs tpftool extract first)";
    return false;
  }
  files.clear();
  for (const DirectoryEntry& entry : entries) {
    const std::string name = lowerAscii(entry.name);
    // The length test comes before the subtraction, which would wrap around for names shorter than
    // four characters.
    if (entry.isDirectory || name.size() < 4 || name.compare(name.size() - 4, 4, ".tbn") != 0) continue;
    std::vector<uint8_t> bytes;
    if (!readFile(folder + "/" + entry.name, bytes)) {
      error = entry.name + " cannot be read";
      return false;
    }
    // The lower-case key is what Disassembler::file looks for. If two names differ only in case,
    // the one listed later replaces the other.
    files[name] = std::move(bytes);
  }
  return true;
}

// On failure `text` is left as it was and `error` names the cause.
bool disassemble(const CompiledFiles& files, const std::string& title, std::string& text, std::string& error) {
  Disassembler disassembler(files, error);
  return disassembler.run(title, text);
}

}  // namespace tamsel::tmasm
