#include "resource/editor_launch.h"

#include "shared/sjis.h"

namespace tamsel {
namespace {

// Each editor's arguments after its program name, one word per argument: %s the
// path, %d the line. The path is never split or quoted again, so whatever it holds
// stays one argument.
struct EditorRule {
  const char* program;         // file name, compared ignoring ASCII case
  const char* arguments[3];    // unused ones null
};

// Editors authors of such games used on Windows (run here through a compatibility
// layer, or native ports under the same names), then common Linux editors.
const EditorRule kRules[] = {
    {"apsaly.exe", {"/j%d", "%s"}},
    {"oseditor2.exe", {"/j%d", "%s"}},
    {"EmEditor.exe", {"%s", "/l", "%d"}},
    {"Ginnie.exe", {"%s", "/r%d"}},
    {"GinnieFE.exe", {"%s", "/r%d"}},
    {"Jcref.exe", {"%s", "/r%d"}},
    {"JmEdit2.exe", {"%s/%d"}},
    {"K2Editor.exe", {"%s", "/j%d"}},
    {"WZEDITOR.exe", {"%s", "/j%d"}},
    {"MIW.exe", {"%s+%d"}},
    {"otbedit.exe", {"%s", "/r%d"}},
    {"QXW32.exe", {"-J%d", "%s"}},
    {"tepa.exe", {"/j%d", "%s"}},
    {"hidemaru.exe", {"/j%d", "%s"}},
    {"TeraPad.exe", {"/jl=%d", "%s"}},
    {"whinny.exe", {"%s/%d"}},
    {"sakura.exe", {"%s", "-Y=%d"}},
    {"vim", {"+%d", "%s"}},
    {"nvim", {"+%d", "%s"}},
    {"vi", {"+%d", "%s"}},
    {"gvim", {"+%d", "%s"}},
    {"nano", {"+%d", "%s"}},
    {"emacs", {"+%d", "%s"}},
    {"emacsclient", {"+%d", "%s"}},
    {"gedit", {"+%d", "%s"}},
    {"mousepad", {"+%d", "%s"}},
    {"code", {"-g", "%s:%d"}},
    {"codium", {"-g", "%s:%d"}},
    {"kate", {"-l", "%d", "%s"}},
};

// Splits the editor setting ($VISUAL, $EDITOR: a program and its own options) at
// spaces, keeping double-quoted parts together.
std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::string fillArgument(const char* word, const std::string& path, int line) {
  std::string out;
  for (const char* p = word; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') out += path, ++p;
    else if (p[0] == '%' && p[1] == 'd') out += std::to_string(line), ++p;
    else out += *p;
  }
  return out;
}

std::string fileNameOf(const std::string& program) {
  const size_t slash = program.find_last_of("/\\");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::vector<std::string> editorCommand(const std::string& editor, const std::string& path, int line) {
  std::vector<std::string> argv = splitCommandLine(editor);
  if (argv.empty()) return argv;
  const std::string name = fileNameOf(argv.front());
  for (const EditorRule& rule : kRules) {
    if (!equalsIgnoreAsciiCase(name, rule.program)) continue;
    for (const char* word : rule.arguments) {
      if (word) argv.push_back(fillArgument(word, path, line));
    }
    return argv;
  }
  argv.push_back(path);
  return argv;
}

}  // namespace tamsel
