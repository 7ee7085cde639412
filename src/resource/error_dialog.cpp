#include "resource/error_dialog.h"

#include "app/dialogs.h"
#include "app/input.h"
#include "app/runtime.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/text_encoding.h"
#include "resource/editor_launch.h"
#include "shared/engine_texts.h"
#include "resource/loose_files.h"

namespace tamsel {
namespace {

constexpr int kEditorButton = 1033;
constexpr int kCloseButton = 1034;

// Terminal editors need a terminal of their own when the game started from a desktop.
bool isTerminalEditor(const std::string& program) {
  const size_t slash = program.find_last_of('/');
  const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
  return name == "vi" || name == "vim" || name == "nvim" || name == "nano" || name == "emacs";
}

}  // namespace

bool openScriptInEditor(Runtime& rt, const std::string& scriptFileCp932, int line) {
  std::string path = findLoosePath(rt, scriptFileCp932);
  if (path.empty()) path = rt.app.workFolder + "/" + cp932ToUtf8(scriptFileCp932);
  const std::string editor = preferredEditor();
  std::vector<std::string> argv;
  if (!editor.empty()) {
    argv = editorCommand(editor, path, line);
    if (!argv.empty() && isTerminalEditor(argv.front()) && programExists("x-terminal-emulator")) {
      argv.insert(argv.begin(), {"x-terminal-emulator", "-e"});
    }
  } else {
    argv = {"xdg-open", path};
  }
  return startDetached(argv);
}

void showErrorDialog(Runtime& rt, const std::string& messageCp932) {
  ErrorState& errors = rt.errors;
  if (errors.shown) return;
  errors.shown = true;
  if (!rt.platform.backend) return;

  // The pointer may be hidden during keyboard play; the dialog needs it.
  showCursorLater(rt);
  rt.platform.backend->input->showCursor(rt.platform, true);

  MessageBoxRequest request;
  request.titleUtf8 = cp932ToUtf8(errors.dialogTitle);
  request.textUtf8 = cp932ToUtf8(messageCp932);
  request.icon = MessageBoxIcon::Error;
  request.ownerWindow = rt.display.windows[0].hasPlatformWindow ? 0 : -1;
  // Without a display nobody could use an editor: the dialog only records the text.
  bool editorOffered = rt.settings.debugMode && errors.lastLocationKnown && platformHasDisplay(rt.platform);
  // The dialog stays open after the editor has been started, without its button.
  const Language language = rt.app.language;
  for (;;) {
    request.buttons.clear();
    if (editorOffered) request.buttons.push_back({kEditorButton, engineText(EngineText::ButtonOpenInEditor, language), true, false});
    request.buttons.push_back({kCloseButton, engineText(EngineText::ButtonClose, language), !editorOffered, true});
    const int chosen = askQuestion(rt, request);
    if (chosen != kEditorButton) break;
    openScriptInEditor(rt, errors.lastLocationFile, errors.lastLocationLine);
    editorOffered = false;
  }
}

}  // namespace tamsel
