/*
 * Compiles script source text into a set of binary output files, or into a list of error messages.
 * A first pass splits the sources into lines, carries out directives and stores the remaining
 * lines as token lists; a second pass compiles declarations and statements. Between them scripts
 * get their numbers, then variables, because the compiled records carry those numbers. Both passes
 * share the tables of scripts, declarations and labels. Errors are collected so that one run can
 * report several, and the output list is filled only when none were found.
 */
#include "assembler.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "command_set.h"
#include "error_texts.h"
#include "expression.h"
#include "lexer.h"
#include "platform/text_encoding.h"
#include "script/compiled_body.h"
#include "script/compiled_configuration.h"
#include "script/compiled_files.h"
#include "shared/sjis.h"
#include "system_variables.h"

namespace tamsel::tmasm {
namespace {

// Later messages are dropped once this many are held. The list is not empty by then, so the run
// still fails.
constexpr int kMaxErrors = 50;
// Counted separately for IF and LOOP, so 63 open IFs and 63 open LOOPs may exist together.
constexpr int kMaxNesting = 63;

struct Location {
  std::string file;
  int line = 0;
};

// One source line that is not a directive. The token list ends with an End token, except for an
// accepted label, whose tokens readFile replaces with a single String token holding the Shift-JIS
// name.
struct Statement {
  Location where;
  uint32_t recordedLine = 0;  // the source line the compiled command carries
  std::vector<Token> tokens;
  bool isLabel = false;
};

// The position of a Script in scripts_ and its number are two different things: the position
// follows the order of opening, the number is settled by numberScripts. Statements and local
// variables refer to the position.
struct Script {
  std::string name;  // Shift-JIS
  // -1 means that the source gave no number and numberScripts picks one.
  int explicitNumber = -1;
  uint32_t number = 0;
  Location where;
  std::vector<Statement> statements;
};

struct Declaration {
  Location where;
  bool global = true;
  int script = -1;            // local: index into scripts, or -1 with `inNumber`
  int inNumber = -1;          // local declared with "in N"
  std::string name;           // UTF-8
  uint8_t type = kTypeInteger;
  std::vector<uint32_t> dimensions;
  // -1 means that no "@N" was written and numberVariables picks a number from 1000 upwards.
  int explicitNumber = -1;
  uint16_t number = 0;
  // When not empty, the list includes the End token of the line, so the second pass can check that
  // the whole value was used.
  std::vector<Token> value;   // tokens of the initial value (may be empty)
};

// Recorded for every label during the first pass, so a command can name a label that stands
// further down or in another script.
struct LabelSite {
  Location where;
  int script = 0;
};

// Holds the state of one assembly. run drives the steps in their fixed order, and the error list
// belongs to the caller and must outlive this object.
class Assembler {
 public:
  Assembler(std::vector<std::string>& errors) : errors_(errors) {}

  bool run(const std::vector<SourceFile>& sources, std::vector<OutputFile>& files);

 private:
  // --- messages ---
  void error(const Location& where, const std::string& message) {
    // The cap applies to messages that go through here; run adds a few of its own directly,
    // without counting.
    if (static_cast<int>(errors_.size()) < kMaxErrors) {
      errors_.push_back(where.file + ":" + std::to_string(where.line) + ": " + message);
    }
  }

  // --- pass 1: lines into statements and directives ---
  void readFile(const SourceFile& source);
  void directive(const Location& where, const std::vector<Token>& tokens, bool& lineSet, uint32_t& nextLine);
  void openFileScript(const Location& where);
  void configuration(const Location& where, const std::vector<Token>& tokens);
  void declaration(const Location& where, const std::vector<Token>& tokens, bool global);
  int currentScript(const Location& where);
  std::optional<int64_t> integerToken(const Location& where, const std::vector<Token>& tokens, size_t& pos);
  bool textToken(const Location& where, const Token& token, std::string& sjis);

  // --- between the passes ---
  void numberScripts();
  void numberVariables();

  // --- pass 2 ---
  ExpressionContext contextFor(int script);
  void compileDeclarations(VariableFile& variables);
  void compileScript(int index, ScriptBodyFile& body, std::vector<LabelEntry>& labels);
  bool compileCommand(int script, const Statement& statement, ScriptBodyFile& body);
  bool compileArgument(const Location& where, const ExpressionContext& context, const std::vector<Token>& tokens,
                       size_t& pos, const CommandDefinition& command, int descriptor, uint8_t assign,
                       ScriptBodyFile& body, ArgumentRecordData& record);

  // Also the success flag: run checks whether it is empty after numbering and again after
  // compiling.
  std::vector<std::string>& errors_;
  const CommandDefinitionFile& commands_ = standardCommandDefinitions();

  ConfigurationFile configuration_;
  uint32_t publishedCount_ = 0;
  // Read after all sources are in, so the last "errors" directive wins wherever it stands.
  bool defaultErrors_ = true;
  std::vector<ErrorTextEntry> errorTexts_;  // explicit ones, in order of appearance
  // Controls whether the system variable definitions are written out. Names and types of system
  // variables are still resolved when it is off.
  bool systemVariables_ = true;
  // References by index stay valid while it grows; a script is appended and never removed or
  // reordered.
  std::vector<Script> scripts_;
  // -1 until the file has a script. readFile resets it, so statements never run over into a script
  // of the previous file.
  int openScript_ = -1;  // script taking the statements of the file being read
  std::string fileBase_;  // that file's name without its folder
  std::vector<Declaration> declarations_;
  std::map<std::string, LabelSite> labelSites_;  // Shift-JIS name
  // Lets an expression that names a variable by number find its type. Filled by numberVariables,
  // declared variables before system ones.
  std::map<uint16_t, uint8_t> typeByNumber_;
};

// --- pass 1 ----------------------------------------------------------------------

std::string baseName(const std::string& path) {
  // Accepts both separators, so "a\b/c.txt" gives "c.txt". A path without one is returned whole.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isKeyword(const Token& token, std::string_view word) {
  return token.kind == TokenKind::Identifier && equalsIgnoreAsciiCase(token.text, word);
}

// Reads one source line by line. A line that cannot be tokenized is reported and skipped, and
// reading goes on so that later errors show up in the same run.
void Assembler::readFile(const SourceFile& source) {
  openScript_ = -1;
  fileBase_ = baseName(source.name);
  size_t begin = 0;
  int physical = 0;
  bool lineSet = false;
  uint32_t nextLine = 0;
  // The test is <= so that an empty text, or the empty rest after a final newline, still counts as
  // a line. The break at the bottom ends the loop once the end of the text has been handled.
  while (begin <= source.text.size()) {
    size_t end = source.text.find('\n', begin);
    if (end == std::string::npos) end = source.text.size();
    const std::string_view line(source.text.data() + begin, end - begin);
    ++physical;
    const uint32_t recorded = lineSet ? nextLine : static_cast<uint32_t>(physical);
    // Has to come before the directive call, which may overwrite it for the line that follows.
    nextLine = recorded + 1;
    Location where{source.name, physical};
    std::vector<Token> tokens;
    std::string problem;
    if (!tokenize(line, tokens, problem)) {
      error(where, problem);
    } else if (tokens.front().kind != TokenKind::End) {
      const Token& first = tokens.front();
      const bool label = first.kind == TokenKind::Operator && first.text == "*";
      const bool assignment = tokens.size() > 2 && (first.kind == TokenKind::Identifier || first.kind == TokenKind::Variable) &&
                              (isAssignOperator(tokens[1]) || (tokens[1].kind == TokenKind::Operator && tokens[1].text == "["));
      const bool isDirective = !assignment && first.kind == TokenKind::Identifier &&
                               (isKeyword(first, "config") || isKeyword(first, "error") || isKeyword(first, "errors") ||
                                isKeyword(first, "global") || isKeyword(first, "local") || isKeyword(first, "script") ||
                                isKeyword(first, "line") || isKeyword(first, "system_variables"));
      if (isDirective) {
        directive(where, tokens, lineSet, nextLine);
      } else {
        openFileScript(where);
        // Moving the vector hands over its storage, so `first` still refers to the same token, now
        // inside the statement. The label check below relies on that.
        Statement statement{where, recorded, std::move(tokens), label};
        if (label) {
          const Token& name = statement.tokens.size() > 1 ? statement.tokens[1] : statement.tokens[0];
          std::string sjis;
          // Three tokens are the star, the name and End. Comparing the positions refuses a blank
          // between the star and the name.
          bool ok = statement.tokens.size() == 3 && name.start == first.end &&
                    (name.kind == TokenKind::Identifier || name.kind == TokenKind::Number ||
                     name.kind == TokenKind::String);
          if (ok && name.kind == TokenKind::String) ok = textToken(where, name, sjis);
          else if (ok && !utf8ToCp932Exact(name.text, sjis)) ok = false;
          if (!ok || sjis.empty() || sjis.size() > 255) {
            error(where, "a label line is *NAME alone (at most 255 bytes)");
          } else {
            // Label names are unique over all scripts and sources, not per file. On a clash the
            // first site stays in the map and is named in the message.
            auto [it, inserted] = labelSites_.emplace(sjis, LabelSite{where, openScript_});
            if (!inserted) {
              error(where, "label *" + cp932ToUtf8(sjis) + " is already defined at " + it->second.where.file + ":" +
                               std::to_string(it->second.where.line));
            }
            // A single token marks an accepted label, and compileScript tests for exactly that
            // size. A rejected label keeps at least two tokens.
            statement.tokens = {Token{TokenKind::String, sjis}};
          }
        }
        scripts_[openScript_].statements.push_back(std::move(statement));
      }
    }
    // Reaching the end here rather than through the loop condition keeps a last line without a
    // newline from being read twice.
    if (end == source.text.size()) break;
    begin = end + 1;
  }
}

// Reads an optional minus and a number at `pos` and moves `pos` behind them. Decimal digits and
// hexadecimal with 0x are taken; the result covers 64 bits, so callers check their own ranges.
std::optional<int64_t> Assembler::integerToken(const Location& where, const std::vector<Token>& tokens, size_t& pos) {
  bool negative = false;
  if (tokens[pos].kind == TokenKind::Operator && tokens[pos].text == "-") {
    negative = true;
    ++pos;
  }
  const Token& token = tokens[pos];
  if (token.kind != TokenKind::Number) {
    error(where, "a whole number is expected, not '" + token.text + "'");
    return std::nullopt;
  }
  ++pos;
  // The two prefix characters are skipped by hand: "0x1F" is parsed as "1F" in base 16 and gives
  // 31. Fixing the base at 10 otherwise means that "010" is ten, not an octal eight.
  const bool hex = token.text.size() > 2 && (token.text[1] == 'x' || token.text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(token.text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  // Characters left over after the digits, as in "1.5", make the number invalid, as does a value
  // beyond 64 bits.
  if (!end || *end != 0 || errno == ERANGE) {
    error(where, "bad whole number " + token.text);
    return std::nullopt;
  }
  // The sign is applied in unsigned arithmetic, where wrapping is defined: for -5, 0 - 5 wraps to
  // 0xFFFFFFFFFFFFFFFB, which reads as -5. Unsigned values above the signed range come out
  // negative, so 0xFFFFFFFFFFFFFFFF gives -1.
  const auto bits = static_cast<uint64_t>(value);
  return negative ? static_cast<int64_t>(0 - bits) : static_cast<int64_t>(bits);
}

// Unlike integerToken it does not move a position; callers step over the token themselves after
// success.
bool Assembler::textToken(const Location& where, const Token& token, std::string& sjis) {
  if (token.kind != TokenKind::String) {
    error(where, "a quoted text is expected");
    return false;
  }
  std::string problem;
  if (!decodeTextLiteral(token.text, sjis, problem)) {
    error(where, problem);
    return false;
  }
  return true;
}

// The script named after the file opens at the file's first statement, so a file
// made only of directives adds no script.
void Assembler::openFileScript(const Location& where) {
  if (openScript_ >= 0) return;
  // The explicit number -1 leaves the choice to numberScripts.
  scripts_.push_back(Script{utf8ToCp932(fileBase_), -1, 0, where, {}});
  openScript_ = static_cast<int>(scripts_.size()) - 1;
}

// Carries out one directive line. `lineSet` and `nextLine` are readFile's counters and are changed
// by "line" alone; the other directives change members of the assembler.
void Assembler::directive(const Location& where, const std::vector<Token>& tokens, bool& lineSet,
                          uint32_t& nextLine) {
  const Token& first = tokens[0];
  size_t pos = 1;
  // Reports leftovers without stopping the directive, since the recorded error already prevents
  // output.
  auto expectEnd = [&]() {
    if (tokens[pos].kind != TokenKind::End) error(where, "unexpected '" + tokens[pos].text + "' at the end of the line");
  };
  if (isKeyword(first, "config")) {
    configuration(where, tokens);
  } else if (isKeyword(first, "errors")) {
    if (isKeyword(tokens[1], "none")) defaultErrors_ = false;
    else if (isKeyword(tokens[1], "default")) defaultErrors_ = true;
    else error(where, "write 'errors none' or 'errors default'");
    // With nothing after the keyword, `pos` stays on the End token, so the line gets one message
    // and not a second one about its end.
    if (tokens[1].kind != TokenKind::End) pos = 2;
    expectEnd();
  } else if (isKeyword(first, "error")) {
    const auto code = integerToken(where, tokens, pos);
    std::string text;
    if (!code || !textToken(where, tokens[pos], text)) return;
    ++pos;
    expectEnd();
    auto same = std::find_if(errorTexts_.begin(), errorTexts_.end(),
                             [&](const ErrorTextEntry& e) { return e.code == static_cast<uint32_t>(*code); });
    // A code given again replaces the earlier text but keeps its place in the list.
    if (same != errorTexts_.end()) same->text = text;
    else errorTexts_.push_back({static_cast<uint32_t>(*code), text});
  } else if (isKeyword(first, "system_variables")) {
    if (isKeyword(tokens[1], "off")) systemVariables_ = false;
    else if (isKeyword(tokens[1], "on")) systemVariables_ = true;
    else error(where, "write 'system_variables off' or 'system_variables on'");
    if (tokens[1].kind != TokenKind::End) pos = 2;
    expectEnd();
  } else if (isKeyword(first, "line")) {
    const auto line = integerToken(where, tokens, pos);
    if (!line) return;
    if (*line < 0 || *line > 0xFFFFFFFFLL) {
      error(where, "a line number lies between 0 and 4294967295");
      return;
    }
    expectEnd();
    // From here on the recorded numbers of this file count up from the given value instead of
    // following the physical lines.
    lineSet = true;
    nextLine = static_cast<uint32_t>(*line);
  } else if (isKeyword(first, "script")) {
    Script script;
    script.where = where;
    // An early return leaves the previously open script in place. That does no harm to the output,
    // because the error stops the run before anything is compiled.
    if (!textToken(where, tokens[pos], script.name)) return;
    ++pos;
    if (tokens[pos].kind != TokenKind::End) {
      const auto number = integerToken(where, tokens, pos);
      if (!number) return;
      if (*number < 0 || *number > 0xFFFF) {
        error(where, "a script number lies between 0 and 65535");
        return;
      }
      script.explicitNumber = static_cast<int>(*number);
    }
    expectEnd();
    scripts_.push_back(std::move(script));
    // Statements after this line go to the new script. A file that starts with such a directive
    // therefore never opens the script named after the file.
    openScript_ = static_cast<int>(scripts_.size()) - 1;
  } else {
    declaration(where, tokens, isKeyword(first, "global"));
  }
}

// Handles "config KEY VALUES". With no key at all, the End token fails every comparison and ends
// in the unknown value message, so position 2 is read only when a key was there.
void Assembler::configuration(const Location& where, const std::vector<Token>& tokens) {
  const Token& key = tokens[1];
  size_t pos = 2;
  // Stores the low 32 bits, so a negative number keeps its bit pattern: -1 becomes 0xFFFFFFFF. The
  // field is left alone when no number could be read.
  auto number = [&](uint32_t& field) {
    const auto value = integerToken(where, tokens, pos);
    if (value) field = static_cast<uint32_t>(*value);
    return value.has_value();
  };
  // Fills a fixed list of one-byte codes. A name stands for its position in `names`, counted from
  // 1, and a plain number is taken as the code itself. "images jpg png" gives 3, 1, 0, 0.
  auto codes = [&](uint8_t* out, size_t count, std::initializer_list<const char*> names) {
    // Cleared first, so unused places hold 0 and a repeated directive leaves nothing from the
    // earlier one.
    for (size_t i = 0; i < count; ++i) out[i] = 0;
    size_t i = 0;
    while (tokens[pos].kind != TokenKind::End) {
      // Checked before each store; a fifth kind for a list of four is reported instead of written
      // past the array.
      if (i == count) {
        error(where, "at most " + std::to_string(count) + " kinds");
        return;
      }
      uint8_t code = 0;
      size_t n = 1;
      for (const char* name : names) {
        if (isKeyword(tokens[pos], name)) code = static_cast<uint8_t>(n);
        ++n;
      }
      if (code != 0) {
        ++pos;
      } else {
        const auto value = integerToken(where, tokens, pos);
        if (!value) return;
        code = static_cast<uint8_t>(*value);
      }
      out[i++] = code;
    }
  };
  if (isKeyword(key, "screen")) {
    // Both numbers are read before either is stored, so a half-written size changes nothing.
    uint32_t width = 0, height = 0;
    if (!number(width) || !number(height)) return;
    configuration_.screenWidth = static_cast<int32_t>(width);
    configuration_.screenHeight = static_cast<int32_t>(height);
  } else if (isKeyword(key, "title")) {
    if (!textToken(where, tokens[pos], configuration_.title)) return;
    ++pos;
    if (configuration_.title.size() > kMaxTitleLength) error(where, "the title is longer than 128 bytes");
  } else if (isKeyword(key, "visible")) {
    number(configuration_.visible);
  } else if (isKeyword(key, "thread")) {
    number(configuration_.framesOnOwnThread);
  } else if (isKeyword(key, "debug")) {
    number(configuration_.debugMode);
  } else if (isKeyword(key, "sound")) {
    number(configuration_.soundEnabled);
  } else if (isKeyword(key, "resizable")) {
    number(configuration_.resizable);
  } else if (isKeyword(key, "frame")) {
    number(configuration_.windowFrame);
  } else if (isKeyword(key, "published")) {
    number(publishedCount_);
  } else if (isKeyword(key, "images")) {
    codes(configuration_.imageOrder.data(), 4, {"png", "bmp", "jpg", "gif"});
  } else if (isKeyword(key, "sounds")) {
    codes(configuration_.soundOrder.data(), 4, {"ogg", "wav"});
  } else {
    error(where, "unknown configuration value '" + key.text +
                     "' (screen, title, visible, thread, debug, sound, resizable, frame, images, sounds, published)");
    return;
  }
  if (tokens[pos].kind != TokenKind::End) error(where, "unexpected '" + tokens[pos].text + "' at the end of the line");
}

// Parses TYPE NAME, then the optional parts in a fixed order: array sizes, "@N", "in N" for
// locals, and "= VALUE". The value is kept as tokens, because it can be compiled only after the
// variables have numbers.
void Assembler::declaration(const Location& where, const std::vector<Token>& tokens, bool global) {
  Declaration d;
  d.where = where;
  d.global = global;
  size_t pos = 1;
  const Token& type = tokens[pos++];
  if (isKeyword(type, "int")) d.type = kTypeInteger;
  else if (isKeyword(type, "real")) d.type = kTypeReal;
  else if (isKeyword(type, "str")) d.type = kTypeText;
  else return error(where, "a variable type is int, real or str, not '" + type.text + "'");
  if (tokens[pos].kind != TokenKind::Identifier) return error(where, "a variable name is expected");
  d.name = tokens[pos++].text;
  // The test is case-sensitive and keeps declared names out of the range of names that contextFor
  // passes on to the system variables.
  if (d.name.rfind("sys_", 0) == 0) return error(where, "names starting with sys_ belong to system variables");
  // "[2,3]" and "[2][3]" both give the sizes 2 and 3: the inner loop walks the commas, the outer
  // one the brackets.
  while (tokens[pos].kind == TokenKind::Operator && tokens[pos].text == "[") {
    ++pos;
    while (true) {
      const auto size = integerToken(where, tokens, pos);
      if (!size) return;
      if (*size < 1 || *size > 0x7FFFFFFF) return error(where, "an array size lies between 1 and 2147483647");
      d.dimensions.push_back(static_cast<uint32_t>(*size));
      if (tokens[pos].kind == TokenKind::Operator && tokens[pos].text == ",") {
        ++pos;
        continue;
      }
      if (tokens[pos].kind != TokenKind::Operator || tokens[pos].text != "]") return error(where, "']' expected");
      ++pos;
      break;
    }
  }
  if (d.dimensions.size() > kMaxDimensions) return error(where, "a variable has at most 8 dimensions");
  if (tokens[pos].kind == TokenKind::Operator && tokens[pos].text == "@") {
    ++pos;
    const auto number = integerToken(where, tokens, pos);
    if (!number) return;
    if (*number < 0 || *number > 0xFFFF) return error(where, "a variable number lies between 0 and 65535");
    d.explicitNumber = static_cast<int>(*number);
  }
  if (!global && isKeyword(tokens[pos], "in")) {
    ++pos;
    const auto number = integerToken(where, tokens, pos);
    if (!number) return;
    // Kept as a number for now, since the script that bears it may come in a later source.
    // numberVariables turns it into an index.
    d.inNumber = static_cast<int>(*number);
    d.script = -1;
  } else if (!global) {
    // A local needs a script to belong to, so it opens the file's own one if none is open yet,
    // even before the first statement.
    openFileScript(where);
    d.script = openScript_;
  }
  if (tokens[pos].kind == TokenKind::Operator && tokens[pos].text == "=") {
    ++pos;
    d.value.assign(tokens.begin() + static_cast<long>(pos), tokens.end());
    // The list always holds the End token, so a size of 1 means that nothing followed the equals
    // sign.
    if (d.value.size() <= 1) return error(where, "an initial value is missing after '='");
  } else if (tokens[pos].kind != TokenKind::End) {
    return error(where, "unexpected '" + tokens[pos].text + "' in the declaration of " + d.name);
  }
  declarations_.push_back(std::move(d));
}

// --- numbering -------------------------------------------------------------------

void Assembler::numberScripts() {
  std::vector<bool> used(scripts_.size() + 1, false);
  for (const Script& script : scripts_) {
    if (script.explicitNumber < 0) continue;
    // Comparing against the count is enough to rule out gaps: distinct numbers below the count
    // leave precisely as many places as there are unnumbered scripts.
    if (static_cast<size_t>(script.explicitNumber) >= scripts_.size()) {
      error(script.where, "script number " + std::to_string(script.explicitNumber) + " leaves a gap: there are only " +
                              std::to_string(scripts_.size()) + " scripts (numbers run from 0 without gaps)");
      continue;
    }
    if (used[script.explicitNumber]) {
      error(script.where, "script number " + std::to_string(script.explicitNumber) + " is given twice");
      continue;
    }
    used[script.explicitNumber] = true;
  }
  uint32_t next = 0;
  for (Script& script : scripts_) {
    if (script.explicitNumber >= 0) {
      // A number refused above is copied here too. It is never used as an index, because run stops
      // on the error first.
      script.number = static_cast<uint32_t>(script.explicitNumber);
      continue;
    }
    while (used[next]) ++next;
    used[next] = true;
    script.number = next;
  }
}

// Assigns variable numbers, ties "in N" locals to their script and reports names declared twice.
// It needs the final script numbers, so it runs after numberScripts.
void Assembler::numberVariables() {
  std::vector<bool> used(65536, false);
  // All explicit numbers are reserved before any is handed out. If the last declaration says
  // @1000, the first unnumbered one still gets 1001.
  for (const Declaration& d : declarations_) {
    if (d.explicitNumber >= 0) used[d.explicitNumber] = true;
  }
  uint32_t next = 1000;
  // The maps point into declarations_, which must not grow during this loop.
  std::map<std::string, const Declaration*> globals;
  std::map<std::pair<int, std::string>, const Declaration*> locals;
  for (Declaration& d : declarations_) {
    if (!d.global && d.inNumber >= 0) {
      // Searches by number but stores the index, so that afterwards both kinds of locals name
      // their script in the same way.
      auto it = std::find_if(scripts_.begin(), scripts_.end(),
                             [&](const Script& s) { return s.number == static_cast<uint32_t>(d.inNumber); });
      if (it == scripts_.end()) {
        error(d.where, "no script has the number " + std::to_string(d.inNumber));
        continue;
      }
      d.script = static_cast<int>(it - scripts_.begin());
    }
    if (d.explicitNumber >= 0) {
      d.number = static_cast<uint16_t>(d.explicitNumber);
    } else {
      while (next <= 0xFFFF && used[next]) ++next;
      if (next > 0xFFFF) {
        error(d.where, "more variables than the 65535 numbers hold");
        continue;
      }
      used[next] = true;
      d.number = static_cast<uint16_t>(next);
    }
    // emplace keeps an existing entry: when several declarations carry the same explicit number,
    // the first one decides the type seen by access through the number.
    typeByNumber_.emplace(d.number, d.type);
    const Declaration* previous = nullptr;
    if (d.global) {
      auto [it, inserted] = globals.emplace(d.name, &d);
      if (!inserted) previous = it->second;
    } else {
      // The key includes the script, so two scripts may each have a local of the same name, and a
      // local may share its name with a global.
      auto [it, inserted] = locals.emplace(std::make_pair(d.script, d.name), &d);
      if (!inserted) previous = it->second;
    }
    if (previous) {
      error(d.where, "variable " + d.name + " is already declared at " + previous->where.file + ":" +
                         std::to_string(previous->where.line));
    }
  }
  // Added last so that a declared variable on the same number keeps its own type.
  for (const SystemVariable& s : systemVariables()) typeByNumber_.emplace(s.number, s.type);
}

// --- pass 2 ----------------------------------------------------------------------

ExpressionContext Assembler::contextFor(int script) {
  ExpressionContext context;
  context.variables = [this, script](std::string_view text, bool byNumber, VariableInfo& out) {
    // A variable named by its number need not be declared; without a known type it counts as an
    // integer.
    if (byNumber) {
      const auto number = static_cast<uint16_t>(std::strtoul(std::string(text).c_str(), nullptr, 10));
      auto it = typeByNumber_.find(number);
      out.number = number;
      out.type = it == typeByNumber_.end() ? kTypeInteger : it->second;
      return true;
    }
    const Declaration* found = nullptr;
    for (const Declaration& d : declarations_) {
      if (d.name != text) continue;
      // A local of this script ends the search at once, while a global is only remembered, so the
      // local wins even if it was declared later.
      if (!d.global && d.script == script && script >= 0) {
        found = &d;
        break;
      }
      if (d.global && !found) found = &d;
    }
    if (found) {
      out.number = found->number;
      out.type = found->type;
      return true;
    }
    // Reached only when no declaration in view has the name.
    const SystemVariable* system = findSystemVariable(text);
    if (!system) return false;
    out.number = system->number;
    out.type = system->type;
    return true;
  };
  context.labels = [this](std::string_view name) { return labelSites_.count(std::string(name)) > 0; };
  return context;
}

// Writes the system variables first, if wanted, then the declared ones in source order. A
// definition with an error is still appended; the recorded error keeps it from being output.
void Assembler::compileDeclarations(VariableFile& variables) {
  if (systemVariables_) variables.definitions = systemVariableDefinitions();
  for (const Declaration& d : declarations_) {
    VariableDefinition definition;
    definition.scope = d.global ? 1 : 2;
    definition.scriptNumber = d.global || d.script < 0 ? 0 : static_cast<uint16_t>(scripts_[d.script].number);
    definition.number = d.number;
    definition.type = d.type;
    definition.dimensions = d.dimensions;
    // An initial value of a global cannot see the locals of any script.
    const ExpressionContext context = contextFor(d.global ? -1 : d.script);
    if (d.type == kTypeText) {
      // The length is passed because the bytes contain a zero, at which a plain C string would
      // end. This default stands when no value is written.
      definition.initialExpression = std::string("M\x02\x00\"\"", 5);
      if (!d.value.empty()) {
        // A raw expression is taken over as decoded, without the type check that a normal
        // expression gets.
        if (d.value[0].kind == TokenKind::Raw) {
          std::string code;
          uint8_t ignored;
          std::string problem;
          if (!decodeRawExpression(d.value[0].text, ignored, code, problem)) error(d.where, problem);
          definition.initialExpression = code;
        } else {
          size_t pos = 0;
          CompiledExpression value;
          std::string problem;
          if (!compileExpression(d.value, pos, context, value, problem)) {
            error(d.where, problem);
          } else if (!value.isText) {
            error(d.where, "a str variable starts with a text");
          } else {
            definition.initialExpression = value.code;
          }
          if (d.value[pos].kind != TokenKind::End) error(d.where, "unexpected '" + d.value[pos].text + "'");
        }
      }
      if (definition.initialExpression.size() > 0xFFFF) error(d.where, "the initial text is too long");
    } else if (!d.value.empty()) {
      size_t pos = 0;
      CompiledExpression value;
      std::string problem;
      auto node = std::unique_ptr<Node>();
      if (!compileExpression(d.value, pos, context, value, problem)) {
        // A number variable stores a value, not an expression. The value is compiled, decoded
        // again and accepted only if the result is a single integer or real node.
        error(d.where, problem);
      } else if (!(node = decodeExpression(value.code)) ||
                 (node->kind != Node::Kind::Integer && node->kind != Node::Kind::Real)) {
        error(d.where, "the initial value of a number variable is a number written out");
      } else if (d.type == kTypeInteger) {
        if (node->kind != Node::Kind::Integer) error(d.where, "an int variable starts with a whole number");
        definition.integerValue = node->integer;
      } else {
        // A whole number is fine for a real variable: "real x = 3" stores 3.0. The opposite case,
        // an int with a real value, is an error.
        definition.realValue = node->kind == Node::Kind::Real ? node->real : static_cast<double>(node->integer);
      }
      if (d.value[pos].kind != TokenKind::End) error(d.where, "unexpected '" + d.value[pos].text + "'");
    }
    variables.definitions.push_back(std::move(definition));
  }
  if (variables.definitions.size() > 0xFFFF) error(Location{"(game)", 0}, "more than 65535 variable definitions");
}

bool isOperatorToken(const Token& token, std::string_view text) {
  return token.kind == TokenKind::Operator && token.text == text;
}

// The position in the table is the code stored in the records, so the order is fixed. Callers also
// rely on it for ranges: up to 1 for texts, up to 4 for named arguments.
uint8_t assignCode(const std::string& op) {
  static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
  for (uint8_t i = 0; i < 9; ++i) {
    if (op == ops[i]) return i;
  }
  return 0xFF;
}

// Appends the code to the pool that all commands of a script share and returns a record pointing
// to it. With 10 bytes in the pool, a code of 4 bytes gets offset 10 and length 4, and the next
// one starts at 14.
ArgumentRecordData appendExpression(ScriptBodyFile& body, uint8_t descriptor, uint8_t valueType, uint8_t assign,
                                    const std::string& code) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  record.valueType = valueType;
  record.assignOperator = assign;
  record.offset = static_cast<uint32_t>(body.expressions.size());
  record.length = static_cast<uint32_t>(code.size());
  body.expressions.insert(body.expressions.end(), code.begin(), code.end());
  return record;
}

// Makes a record without an expression. compileScript later writes a command index into its length
// field.
ArgumentRecordData targetRecord(uint8_t descriptor) {
  ArgumentRecordData record;
  record.descriptor = descriptor;
  return record;
}

// Compiles one argument value at `pos`, checks it against the kind the command expects and fills
// `record`. On failure the error is already reported and the caller just gives up the command.
bool Assembler::compileArgument(const Location& where, const ExpressionContext& context,
                                const std::vector<Token>& tokens, size_t& pos, const CommandDefinition& command,
                                int descriptor, uint8_t assign, ScriptBodyFile& body, ArgumentRecordData& record) {
  const ArgumentDescriptor& d = command.arguments[descriptor];
  const std::string what = "argument " + cp932ToUtf8(d.name) + " of " + cp932ToUtf8(command.name);
  if (d.kind == kArgumentUnread) {
    error(where, what + " is not written in scripts");
    return false;
  }
  // Raw code carries its own value type and skips the checks on text and number below.
  if (tokens[pos].kind == TokenKind::Raw) {
    uint8_t valueType = 0;
    std::string code, problem;
    if (!decodeRawExpression(tokens[pos].text, valueType, code, problem)) {
      error(where, problem);
      return false;
    }
    ++pos;
    record = appendExpression(body, static_cast<uint8_t>(descriptor), valueType, assign, code);
    return true;
  }
  CompiledExpression value;
  std::string problem;
  if (!compileExpression(tokens, pos, context, value, problem)) {
    error(where, what + ": " + problem);
    return false;
  }
  // A bare variable is let through whatever its type, in both checks; anything else must match the
  // kind of the argument.
  if (d.kind == kArgumentString && !value.isText && !value.isBareVariable) {
    error(where, what + " takes a text; convert a number with s(...)");
    return false;
  }
  if (d.kind == kArgumentNumeric && value.isText && !value.isBareVariable) {
    error(where, what + " takes a number; convert a text with i(...)");
    return false;
  }
  record = appendExpression(body, static_cast<uint8_t>(descriptor), value.valueType, assign, value.code);
  return true;
}


// Positional parameters of GOSUB (after the label) and RETURN go to the integer,
// real or text slot of their position, by the type of the expression.
int typedSlot(uint8_t id, int position, const CompiledExpression& value, const CommandDefinition& command) {
  // The first argument of GOSUB is the label, so its position 1 is parameter 1, while RETURN
  // starts at position 0. A text and then an integer after the label go to str1 and int2; RETURN
  // with a real value goes to real1.
  const int slot = id == kCommandGosub ? position : position + 1;  // 1-based parameter number
  if (slot < 1 || slot > 10) return -1;
  const char* prefix = value.isText ? "str" : (value.valueType == kValueReal ? "real" : "int");
  return findDescriptor(command, prefix + std::to_string(slot));
}

// Translates one statement. On success exactly one command has been appended to the body, on
// failure none; compileScript depends on this when it looks at the last command.
bool Assembler::compileCommand(int script, const Statement& statement, ScriptBodyFile& body) {
  const Location& where = statement.where;
  const std::vector<Token>& tokens = statement.tokens;
  const ExpressionContext context = contextFor(script);
  CommandInstance instance;
  instance.line = statement.recordedLine;

  // An assignment: target, operator, value.
  if (tokens.size() > 2 && (tokens[0].kind == TokenKind::Identifier || tokens[0].kind == TokenKind::Variable) &&
      (isAssignOperator(tokens[1]) || isOperatorToken(tokens[1], "["))) {
    // Comes before the command lookup, so a variable may have the name of a command and still be
    // assigned to.
    size_t pos = 0;
    CompiledExpression target, value;
    std::string problem;
    if (!compileExpression(tokens, pos, context, target, problem)) {
      error(where, problem);
      return false;
    }
    const auto node = decodeExpression(target.code);
    // The target is compiled as an ordinary expression and then decoded to make sure it is a
    // variable or an array element. "a[0] + 1 = 2" passes the quick test above and is refused
    // here.
    if (!node || (node->kind != Node::Kind::Read && node->kind != Node::Kind::Element) || !isAssignOperator(tokens[pos])) {
      error(where, "an assignment is VARIABLE = VALUE (or += -= *= /= %= &= |= ^=)");
      return false;
    }
    const uint8_t assign = assignCode(tokens[pos].text);
    ++pos;
    if (!compileExpression(tokens, pos, context, value, problem)) {
      error(where, problem);
      return false;
    }
    if (tokens[pos].kind != TokenKind::End) {
      error(where, "unexpected '" + tokens[pos].text + "' after the value");
      return false;
    }
    if (target.isText != value.isText) {
      error(where, target.isText ? "a text variable takes a text" : "a number variable takes a number");
      return false;
    }
    // Codes 0 and 1 are = and +=.
    if (target.isText && assign > 1) {
      error(where, "a text variable takes only = and +=");
      return false;
    }
    instance.id = kCommandLet;
    // The operator travels with the target record; the value record has 0 there.
    instance.arguments.push_back(appendExpression(body, 0, target.valueType, assign, target.code));
    instance.arguments.push_back(appendExpression(body, 1, value.valueType, 0, value.code));
    body.commands.push_back(std::move(instance));
    return true;
  }

  if (tokens[0].kind != TokenKind::Identifier) {
    error(where, "a line starts with a command, a label, a directive or an assignment, not '" + tokens[0].text + "'");
    return false;
  }
  const int id = findCommand(commands_, tokens[0].text);
  if (id < 0) {
    error(where, "unknown command " + tokens[0].text);
    return false;
  }
  // The index found in the table is also the command id that gets stored.
  const CommandDefinition& command = commands_.commands[id];
  instance.id = static_cast<uint8_t>(id);
  size_t pos = 1;

  if (id == kCommandText) {
    std::string text;
    // The order of the two tests matters: the token after `pos` is looked at only if `pos` holds a
    // string, which cannot be the last token.
    if (tokens[pos].kind != TokenKind::String || tokens[pos + 1].kind != TokenKind::End) {
      error(where, "TEXT takes one quoted text");
      return false;
    }
    if (!textToken(where, tokens[pos], text)) return false;
    // The text itself goes into the pool, not a compiled expression around it.
    instance.arguments.push_back(appendExpression(body, 0, kValueString, 0, text));
    body.commands.push_back(std::move(instance));
    return true;
  }

  // Commands of the block structure take one expression (or none) without a name.
  const bool conditional = id == kCommandIf || id == kCommandElseIf;
  // IF gets the condition and two jump targets, ELSEIF and LOOP get one target. The targets are
  // unknown at this point and are filled in by compileScript.
  if (conditional || id == kCommandLoop) {
    CompiledExpression value;
    std::string problem;
    if (tokens[pos].kind == TokenKind::End && id == kCommandLoop) {
      value.code = std::string("B\x01\x00\xFF", 4);  // an endless loop: -1
    } else if (tokens[pos].kind == TokenKind::Raw) {
      if (!decodeRawExpression(tokens[pos].text, value.valueType, value.code, problem)) {
        error(where, problem);
        return false;
      }
      ++pos;
    } else if (!compileExpression(tokens, pos, context, value, problem)) {
      error(where, problem);
      return false;
    } else if (value.isText) {
      error(where, cp932ToUtf8(command.name) + " takes a number, not a text");
      return false;
    }
    if (tokens[pos].kind != TokenKind::End) {
      error(where, "unexpected '" + tokens[pos].text + "' after the expression");
      return false;
    }
    instance.arguments.push_back(appendExpression(body, 0, value.valueType, 0, value.code));
    instance.arguments.push_back(targetRecord(1));
    if (id == kCommandIf) instance.arguments.push_back(targetRecord(2));
    body.commands.push_back(std::move(instance));
    return true;
  }
  if (id == kCommandElse || id == kCommandIfEnd || id == kCommandLoopEnd || id == kCommandMessageEnd) {
    if (tokens[pos].kind != TokenKind::End) {
      error(where, cp932ToUtf8(command.name) + " takes no arguments");
      return false;
    }
    if (id == kCommandMessageEnd) {
      // The mark a task keeps of its last message: script number and command index.
      ArgumentRecordData mark;
      const uint32_t number = scripts_[script].number;
      // The script number is split over two one-byte fields: 0x0123 is stored as 0x23 and then
      // 0x01.
      mark.valueType = static_cast<uint8_t>(number & 0xFF);
      mark.assignOperator = static_cast<uint8_t>(number >> 8);
      // The size before the append is the index this command is about to get. It stays right,
      // since commands inserted later go behind it.
      mark.length = static_cast<uint32_t>(body.commands.size());
      instance.arguments.push_back(mark);
    }
    body.commands.push_back(std::move(instance));
    return true;
  }

  // Everything else: positional arguments first, then NAME=VALUE and switches.
  int position = 0;
  bool named = false;
  while (tokens[pos].kind != TokenKind::End) {
    if (instance.arguments.size() == kMaxArgumentsPerCommand) {
      error(where, "a command has at most 99 arguments");
      return false;
    }
    const Token& token = tokens[pos];
    const int descriptor = token.kind == TokenKind::Identifier ? findDescriptor(command, token.text) : -1;
    ArgumentRecordData record;
    // Looking one token ahead is possible because an identifier is never the last token; End
    // follows it.
    if (descriptor >= 0 && isAssignOperator(tokens[pos + 1])) {
      const uint8_t assign = assignCode(tokens[pos + 1].text);
      if (assign > 4) {
        error(where, "arguments take = += -= *= /=, not " + tokens[pos + 1].text);
        return false;
      }
      pos += 2;
      if (!compileArgument(where, context, tokens, pos, command, descriptor, assign, body, record)) return false;
      named = true;
    } else if (descriptor >= 0) {
      // Argument names win over variables here: a lone word that names an argument of this command
      // is a switch, even if a variable has the same name.
      ++pos;  // a switch: the argument with the value 1
      record = appendExpression(body, static_cast<uint8_t>(descriptor), kValueInteger, 0, std::string("B\x01\x00\x01", 4));
      named = true;
    } else if (token.kind == TokenKind::Identifier && isAssignOperator(tokens[pos + 1])) {
      error(where, cp932ToUtf8(command.name) + " has no argument " + token.text);
      return false;
    } else {
      if (named) {
        error(where, "an argument without a name stands before the named ones");
        return false;
      }
      int slot = position;
      if ((id == kCommandGosub && position > 0) || id == kCommandReturn) {
        // Typed parameter slots: look at the expression first.
        size_t probe = pos;
        CompiledExpression value;
        std::string problem;
        if (!compileExpression(tokens, probe, context, value, problem)) {
          error(where, problem);
          return false;
        }
        slot = typedSlot(static_cast<uint8_t>(id), position, value, command);
        if (slot < 0) {
          error(where, "at most 10 parameters");
          return false;
        }
      }
      if (slot >= static_cast<int>(command.arguments.size())) {
        error(where, cp932ToUtf8(command.name) + " takes at most " + std::to_string(command.arguments.size()) +
                         " arguments");
        return false;
      }
      if (!compileArgument(where, context, tokens, pos, command, slot, 0, body, record)) return false;
      ++position;
    }
    instance.arguments.push_back(record);
  }
  body.commands.push_back(std::move(instance));
  return true;
}

// Compiles the statements of one script and connects the jumps of its blocks. Open blocks sit on a
// stack, and each jump target is written into an earlier command once its index is known. Labels
// are collected with the index of the command that follows them.
void Assembler::compileScript(int index, ScriptBodyFile& body, std::vector<LabelEntry>& labels) {
  const Script& script = scripts_[index];
  struct Block {
    bool isIf;
    size_t command;        // index of the IF or LOOP
    Location where;
    // Together with pendingRecord this names the last IF or ELSEIF whose false jump is still open;
    // -1 means that none is waiting.
    size_t pendingCommand = 0;  // the record that waits for the next branch
    int pendingRecord = -1;
    bool elseSeen = false;
  };
  std::vector<Block> blocks;
  auto depth = [&](bool ifs) {
    return static_cast<uint8_t>(std::count_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.isIf == ifs; }));
  };
  auto name = [&](const Block& b) { return std::string(b.isIf ? "IF" : "LOOP"); };
  for (const Statement& statement : script.statements) {
    const Location& where = statement.where;
    if (statement.isLabel) {
      if (statement.tokens.size() == 1) {
        // A label at the end of a script gets an index equal to the number of commands. The two
        // depths tell how many IF and LOOP blocks are open around it.
        labels.push_back({statement.tokens[0].text, 0, static_cast<int32_t>(body.commands.size()),
                          static_cast<uint16_t>(script.number), depth(true), depth(false)});
      }
      continue;
    }
    const size_t here = body.commands.size();
    // Nothing was appended in this case, so the last command must not be looked at.
    if (!compileCommand(index, statement, body)) continue;
    const CommandInstance& command = body.commands.back();
    const auto patch = [&](size_t commandIndex, int record, uint32_t target) {
      // Jump records keep the target command index in their length field.
      body.commands[commandIndex].arguments[record].length = target;
    };
    switch (command.id) {
      case kCommandIf:
      case kCommandLoop:
        // The current block is not on the stack yet, so a depth of 63 means that this would be the
        // 64th.
        if (depth(command.id == kCommandIf) >= kMaxNesting) {
          error(where, "more than 63 nested " + std::string(command.id == kCommandIf ? "IF" : "LOOP") + " blocks");
        }
        // An IF starts with its record 1 waiting for the first ELSEIF or ELSE; a LOOP has no such
        // jump.
        blocks.push_back({command.id == kCommandIf, here, where, here, command.id == kCommandIf ? 1 : -1, false});
        break;
      case kCommandElseIf:
      case kCommandElse: {
        const bool isElse = command.id == kCommandElse;  // `command` moves when an ELSE goes before it
        const char* what = isElse ? "ELSE" : "ELSEIF";
        if (blocks.empty() || !blocks.back().isIf) {
          error(where, std::string(what) + " without an open IF" +
                           (blocks.empty() ? "" : " (the " + name(blocks.back()) + " of line " +
                                                      std::to_string(blocks.back().where.line) + " is still open)"));
          break;
        }
        Block& block = blocks.back();
        if (block.elseSeen) {
          error(where, std::string(what) + " after the ELSE of this IF");
          break;
        }
        // ELSEIF only tests its condition; the branch before it must end with an
        // ELSE that leaves for the IFEND, or a taken branch would go on to test
        // (and maybe run) the next one. That ELSE comes first, on the same line.
        size_t branch = here;
        if (!isElse) {
          CommandInstance leave;
          leave.id = kCommandElse;
          leave.line = command.line;
          // The new ELSE goes directly before the last command, so every index noted earlier stays
          // valid and only the ELSEIF moves up by one. References into the vector may be invalid
          // afterwards, which is why the line is copied first.
          body.commands.insert(body.commands.begin() + static_cast<std::ptrdiff_t>(here), leave);
          branch = here + 1;
        }
        // A false test jumps to an ELSEIF itself (to test it) or past an ELSE.
        if (block.pendingRecord >= 0) {
          // Example: IF 0, TEXT 1, inserted ELSE 2, ELSEIF 3, TEXT 4, ELSE 5, TEXT 6, IFEND 7. The
          // false jump of the IF goes to 3, that of the ELSEIF to 6.
          patch(block.pendingCommand, block.pendingRecord,
                static_cast<uint32_t>(isElse ? here + 1 : branch));
        }
        block.pendingCommand = branch;
        block.pendingRecord = isElse ? -1 : 1;
        block.elseSeen = isElse;
        break;
      }
      case kCommandIfEnd:
      case kCommandLoopEnd: {
        const bool isIf = command.id == kCommandIfEnd;
        // The closing command must fit the innermost block. If it does not, the block stays open,
        // so its proper end can still close it.
        if (blocks.empty() || blocks.back().isIf != isIf) {
          error(where, std::string(isIf ? "IFEND without an open IF" : "LOOPEND without an open LOOP") +
                           (blocks.empty() ? "" : " (the " + name(blocks.back()) + " of line " +
                                                      std::to_string(blocks.back().where.line) + " is still open)"));
          break;
        }
        // The opening command learns where its block ends: record 2 for an IF, record 1 for a
        // LOOP.
        patch(blocks.back().command, isIf ? 2 : 1, static_cast<uint32_t>(here));
        blocks.pop_back();
        break;
      }
      default:
        break;
    }
  }
  for (const Block& block : blocks) {
    error(block.where, "the " + name(block) + " of this line is not closed in its script");
  }
}

// Runs the passes in order and fills `files` only on success. Errors are checked before the second
// pass, because broken numbering would lead to wrong indices, and again before writing.
bool Assembler::run(const std::vector<SourceFile>& sources, std::vector<OutputFile>& files) {
  for (const SourceFile& source : sources) readFile(source);
  numberScripts();
  numberVariables();
  if (scripts_.empty()) errors_.push_back("no script: a game needs at least one command");
  // From here on script numbers are distinct and below the script count, which the indexing by
  // number further down requires.
  if (!errors_.empty()) return false;  // the numbers below would not hold

  ScriptTotalsFile totals;
  // The total is the highest variable number in use, not a count. It is at least 999, the value
  // just below the first number handed out automatically.
  uint32_t highest = 999;
  for (const Declaration& d : declarations_) highest = std::max<uint32_t>(highest, d.number);
  totals.variableCount = highest;
  totals.publishedCount = publishedCount_;

  VariableFile variables;
  compileDeclarations(variables);

  ScriptListFile list;
  list.entries.resize(scripts_.size());
  std::vector<ScriptBodyFile> bodies(scripts_.size());
  std::vector<LabelEntry> labels;
  for (size_t i = 0; i < scripts_.size(); ++i) {
    // Entries and bodies are placed by script number, while the loop follows the order of opening.
    // With scripts numbered 1 and 0, the second one read lands in place 0.
    list.entries[scripts_[i].number] = {scripts_[i].number, scripts_[i].name, {}};
    compileScript(static_cast<int>(i), bodies[scripts_[i].number], labels);
  }
  // Labels go in script order, then command order, whatever order the files came in.
  std::stable_sort(labels.begin(), labels.end(), [](const LabelEntry& a, const LabelEntry& b) {
    return a.scriptNumber != b.scriptNumber ? a.scriptNumber < b.scriptNumber : a.commandIndex < b.commandIndex;
  });

  ErrorTextFile texts;
  if (defaultErrors_) texts.entries = defaultErrorTexts();
  // An explicit text replaces the default with the same code; a new code is appended after the
  // defaults.
  for (const ErrorTextEntry& entry : errorTexts_) {
    auto same = std::find_if(texts.entries.begin(), texts.entries.end(),
                             [&](const ErrorTextEntry& e) { return e.code == entry.code; });
    if (same != texts.entries.end()) same->text = entry.text;
    else texts.entries.push_back(entry);
  }
  if (texts.entries.size() > 256) errors_.push_back("more than 256 error texts");

  if (!errors_.empty()) return false;
  files.clear();
  files.push_back({"tmbin/tmcfg.tbn", writeConfiguration(configuration_)});
  files.push_back({"tmbin/tme.tbn", writeErrorTexts(texts)});
  files.push_back({"tmbin/tmc.tbn", writeCommandDefinitions(commands_)});
  files.push_back({"tmbin/tmt.tbn", writeScriptTotals(totals)});
  files.push_back({"tmbin/tmt_list.tbn", writeScriptList(list)});
  files.push_back({"tmbin/tmv.tbn", writeVariables(variables)});
  files.push_back({"tmbin/tml.tbn", writeLabels(buildLabelFile(std::move(labels)))});
  for (size_t n = 0; n < bodies.size(); ++n) {
    std::string name = scriptBodyFileName(static_cast<uint32_t>(n));
    // The separator is changed to match the other output names. The name must contain a backslash:
    // replace throws if the position is not found.
    name.replace(name.find('\\'), 1, "/");
    files.push_back({name, writeScriptBodyFile(bodies[n], scriptBodyKey())});
  }
  return true;
}

}  // namespace

// Clears old messages first. On failure `files` comes back empty and `errors` says why, so a
// caller never sees leftovers of an earlier call.
bool assemble(const std::vector<SourceFile>& sources, std::vector<OutputFile>& files,
              std::vector<std::string>& errors) {
  errors.clear();
  Assembler assembler(errors);
  if (assembler.run(sources, files)) return true;
  files.clear();
  return false;
}

}  // namespace tamsel::tmasm
