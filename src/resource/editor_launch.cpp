#include "resource/editor_launch.h"

#include "shared/sjis.h"

namespace tamsel {
namespace {

struct EditorRule {
  const char* program;   // file name, compared ignoring ASCII case
  const char* format;    // %s the path, %d the line, %c a double quote
};

// Editors authors of such games used on Windows (run here through a compatibility
// layer, or native ports under the same names), then common Linux editors.
const EditorRule kRules[] = {
    {"apsaly.exe", " /j%d %s"},
    {"oseditor2.exe", " /j%d %s"},
    {"EmEditor.exe", " %c%s%c /l %d"},
    {"Ginnie.exe", " %c%s%c /r%d"},
    {"GinnieFE.exe", " %c%s%c /r%d"},
    {"Jcref.exe", " %c%s%c /r%d"},
    {"JmEdit2.exe", " %c%s%c/%d"},
    {"K2Editor.exe", " %s /j%d"},
    {"WZEDITOR.exe", " %s /j%d"},
    {"MIW.exe", " %c%s+%d%c"},
    {"otbedit.exe", " %s /r%d"},
    {"QXW32.exe", " -J%d %c%s%c"},
    {"tepa.exe", " /j%d %c%s%c"},
    {"hidemaru.exe", " /j%d %c%s%c"},
    {"TeraPad.exe", " /jl=%d %s"},
    {"whinny.exe", " %c%s/%d%c"},
    {"sakura.exe", " %c%s%c -Y=%d"},
    {"vim", " +%d %c%s%c"},
    {"nvim", " +%d %c%s%c"},
    {"vi", " +%d %c%s%c"},
    {"gvim", " +%d %c%s%c"},
    {"nano", " +%d %c%s%c"},
    {"emacs", " +%d %c%s%c"},
    {"emacsclient", " +%d %c%s%c"},
    {"gedit", " +%d %c%s%c"},
    {"mousepad", " +%d %c%s%c"},
    {"code", " -g %c%s:%d%c"},
    {"codium", " -g %c%s:%d%c"},
    {"kate", " -l %d %c%s%c"},
};

// Splits a command line at spaces, keeping double-quoted parts together.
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

std::string fillFormat(const char* format, const std::string& path, int line) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') out += path, ++p;
    else if (p[0] == '%' && p[1] == 'd') out += std::to_string(line), ++p;
    else if (p[0] == '%' && p[1] == 'c') out += '"', ++p;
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
  std::string parameters;
  for (const EditorRule& rule : kRules) {
    if (!equalsIgnoreAsciiCase(name, rule.program)) continue;
    parameters = fillFormat(rule.format, path, line);
    break;
  }
  if (parameters.empty()) parameters = " \"" + path + "\"";
  for (std::string& word : splitCommandLine(parameters)) argv.push_back(std::move(word));
  return argv;
}

}  // namespace tamsel
