#include "reference.h"

#include <map>

#include "command_set.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "script/compiled_format.h"
#include "system_variables.h"

namespace tamsel::tmasm {
namespace {

const char* kindName(uint8_t kind) {
  switch (kind) {
    case kArgumentNumeric: return "number";
    case kArgumentString: return "text";
    case kArgumentRaw: return "expression (read by the command itself)";
    default: return "not read";
  }
}

std::string commandState(int id) {
  const CommandHandler handler = commandCatalogue()[id].handler;
  if (handler == notBuiltCommand) return "not carried out yet (message 900050)";
  if (handler == nopCommand) return "does nothing";
  if (handler == argumentCheckCommand) return "checks its arguments only";
  return "carried out";
}

// What each named system variable holds; numbers missing here are described with
// their group below.
const std::map<int, const char*>& variableMeanings() {
  static const std::map<int, const char*> meanings = {
      {0, "date and time now by element: 0 year, 1 month, 2 day, 3 day of the week (0 Sunday), 4 hour, 5 minute, "
          "6 second, 7 millisecond; 8..15 the same of the start time"},
      {1, "element 0: a millisecond clock; 1..4: script timers 1..4 in milliseconds"},
      {2, "the system's code (a fixed value here)"},
      {3, "the graphics interface version found (major x 256 + minor)"},
      {4, "1 when sound is enabled"},
      {5, "physical memory in bytes"},
      {6, "memory load in percent"},
      {7, "available physical memory in bytes"},
      {9, "1 when the game folder cannot be written"},
      {10, "pi"},
      {11, "1 in debug mode"},
      {12, "element 0: the program as started; 1..8: the game's command-line arguments"},
      {13, "number of game arguments (at most 8)"},
      {14, "names of the files dropped on the window"},
      {15, "number of dropped files"},
      {48, "counter of the innermost open loop of the running task (0 outside loops)"},
      {49, "999"},
      {50, "integer parameters 1..10 of the current call"},
      {51, "real parameters 1..10 of the current call"},
      {52, "text parameters 1..10 of the current call"},
      {54, "integer results 1..10 returned to the current call level"},
      {55, "real results 1..10"},
      {56, "text results 1..10"},
      {58, "integer start parameters of the running task"},
      {59, "real start parameters of the running task"},
      {60, "text start parameters of the running task"},
      {71, "the game folder"},
      {72, "the working folder"},
      {73, "the save folder's name, \"save\\\""},
      {74, "the user's application-data folder"},
      {75, "the user's documents folder"},
      {76, "the engine's version number, 466"},
      {79, "colour depth of the desktop"},
      {80, "desktop width"},
      {81, "desktop height"},
      {82, "maximize request: window number + 1, 0 when none"},
      {83, "minimize request: window number + 1"},
      {84, "close request: 1 when a close box was pressed"},
      {85, "title-bar double-click: window number + 1"},
      {86, "the value the player's settings publish (tmcfg.dat slot 10)"},
      {87, "the message text being shown"},
      {88, "the step codes of the message being shown"},
      {89, "the count the game's script list carries"},
      {90, "the running task's name"},
      {91, "number of tasks under the task root"},
      {92, "a one-character text whose byte is the element"},
      {93, "the layer path root (\"W0\")"},
      {94, "the sound path root (\"S0\")"},
      {95, "the task path root (empty)"},
      {96, "the menu path root (\"M0\")"},
      {97, "the last menu command the main window received (30001: reset window size)"},
      {98, "pointer x in the main window (game coordinates)"},
      {99, "pointer x in the main window"},
      {100, "pointer x in sub-window 1"},
      {101, "pointer x in sub-window 2"},
      {102, "pointer x in sub-window 3"},
      {103, "pointer y in the main window"},
      {104, "pointer y in the main window"},
      {105, "pointer y in sub-window 1"},
      {106, "pointer y in sub-window 2"},
      {107, "pointer y in sub-window 3"},
      {109, "state counter of input code [element] (below)"},
      {110, "virtual-key code of the last key pressed"},
      {111, "last mouse button pressed: 1 left, 2 right, 4 middle"},
      {241, "state counter of joystick [element] pushed up"},
      {242, "state counter of joystick [element] pushed down"},
      {243, "state counter of joystick [element] pushed left"},
      {244, "state counter of joystick [element] pushed right"},
      {245, "state counter of button (element % 32) of joystick (element / 32)"},
      {375, "press counter of joystick [element] up"},
      {376, "press counter of joystick [element] down"},
      {377, "press counter of joystick [element] left"},
      {378, "press counter of joystick [element] right"},
      {379, "press counter of a joystick button, element as for sys_joybuttonstate"},
      {508, "input code of joystick [element] up"},
      {509, "input code of joystick [element] down"},
      {510, "input code of joystick [element] left"},
      {511, "input code of joystick [element] right"},
      {512, "input code of a joystick button, element as for sys_joybuttonstate"},
  };
  return meanings;
}

// Names of the keyboard and mouse input codes (virtual-key codes).
std::string keyName(int code) {
  static const std::map<int, const char*> names = {
      {0, "any key"}, {1, "left button"}, {2, "right button"}, {3, "cancel"}, {4, "middle button"},
      {5, "wheel forward"}, {6, "wheel backward"}, {7, "pointer movement"}, {8, "Backspace"}, {9, "Tab"},
      {12, "Clear"}, {13, "Enter"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"}, {19, "Pause"}, {20, "Caps Lock"},
      {27, "Escape"}, {32, "Space"}, {33, "Page Up"}, {34, "Page Down"}, {35, "End"}, {36, "Home"},
      {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"}, {44, "Print Screen"}, {45, "Insert"},
      {46, "Delete"}, {47, "Help"}, {106, "keypad *"}, {107, "keypad +"}, {108, "keypad separator"},
      {109, "keypad -"}, {110, "keypad ."}, {111, "keypad /"}, {144, "Num Lock"}, {145, "Scroll Lock"},
      {160, "left Shift"}, {161, "right Shift"}, {162, "left Ctrl"}, {163, "right Ctrl"}, {164, "left Alt"},
      {165, "right Alt"}, {186, "; :"}, {187, "= +"}, {188, ", <"}, {189, "- _"}, {190, ". >"}, {191, "/ ?"},
      {192, "` ~"}, {219, "[ {"}, {220, "\\ |"}, {221, "] }"}, {222, "' \""}, {226, "< > (102nd key)"},
  };
  if (const auto found = names.find(code); found != names.end()) return found->second;
  if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
  if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code));
  if (code >= 96 && code <= 105) return "keypad " + std::to_string(code - 96);
  if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
  return "";
}

// Table cells must not end the row early.
std::string cell(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += "\\|";
    else out += c;
  }
  return out;
}

}  // namespace

std::string commandReference() {
  const CommandDefinitionFile& set = standardCommandDefinitions();
  std::string out =
      "# Commands\n\n"
      "Generated by `tmasm --reference commands` from the command table the assembler\n"
      "writes into a game's `tmbin/tmc.tbn`; do not edit by hand. Each command has its\n"
      "id, whether this runtime carries it out yet, and its arguments: the name the\n"
      "assembler takes, the kind of value (a game's own command table may give other\n"
      "kinds), and the values the engine accepts (others end the game with a message).\n"
      "See [assembler.md](assembler.md) for how commands are written.\n";
  for (size_t id = 0; id < set.commands.size(); ++id) {
    const CommandDefinition& command = set.commands[id];
    if (command.name.empty()) continue;
    out += "\n## " + command.name + "\n\nid " + std::to_string(id) + "; " + commandState(static_cast<int>(id)) + ".\n";
    bool any = false;
    for (size_t index = 0; index < command.arguments.size(); ++index) {
      const ArgumentDescriptor& argument = command.arguments[index];
      if (argument.name.empty()) continue;
      if (!any) out += "\n| Argument | Descriptor | Kind | Values |\n|---|---|---|---|\n";
      any = true;
      out += "| `" + cell(argument.name) + "` | " + std::to_string(index) + " | " + kindName(argument.kind) + " | " +
             cell(rangeCheckText(argument.rangeCheck)) + " |\n";
    }
    if (!any) out += "\nNo arguments.\n";
  }
  return out;
}

std::string systemVariableReference() {
  std::string out =
      "# System variables\n\n"
      "Generated by `tmasm --reference system-variables` from the assembler's table; do\n"
      "not edit by hand. System variables (numbers 0..999) are answered by the engine\n"
      "when read. Write them by name in assembler text, or as `$N`; `[n]` marks a\n"
      "variable with elements (`sys_param[1]`).\n\n"
      "| Name | Number | Type | Elements | Holds |\n|---|---|---|---|---|\n";
  static const char* const kTypes[] = {"", "integer", "real", "text"};
  for (const SystemVariable& variable : systemVariables()) {
    if (variable.name.empty()) continue;
    std::string meaning;
    if (const auto found = variableMeanings().find(variable.number); found != variableMeanings().end()) {
      meaning = found->second;
    }
    const int number = variable.number;
    if (meaning.empty()) {
      // The key variables are named after their input code.
      const size_t digits = variable.name.find_first_of("0123456789");
      const std::string code = digits == std::string::npos ? "" : variable.name.substr(digits);
      const std::string key = code.empty() ? "" : keyName(std::stoi(code));
      const std::string what = number >= 380 ? "the input code " : number >= 246 ? "press counter of input code "
                                                                                 : "state counter of input code ";
      meaning = what + code + (key.empty() ? "" : " (" + key + ")");
    }
    out += "| `" + variable.name + "` | " + std::to_string(number) + " | " +
           (variable.type < 4 ? kTypes[variable.type] : "") + " | " +
           (variable.elements ? std::to_string(variable.elements) : "") + " | " + cell(meaning) + " |\n";
  }
  out +=
      "\nA state counter is positive while its input is held (1 in the frame of the press,\n"
      "then counting frames) and negative after a release (-1, then counting down each\n"
      "frame while up). A press counter counts the presses.\n\n"
      "## Input codes\n\n"
      "Codes 0..255 are the keyboard and mouse, read through `sys_input[code]`; their\n"
      "numbers are the virtual-key codes of the platform games were made on. Joysticks\n"
      "take codes from 384 on: 384 + 36 x joystick + 0..3 for up, down, left, right, and\n"
      "388 + 36 x joystick + button for buttons 0..31.\n\n"
      "| Code | Key |\n|---|---|\n";
  for (int code = 0; code < 256; ++code) {
    const std::string name = keyName(code);
    if (!name.empty()) out += "| " + std::to_string(code) + " | " + cell(name) + " |\n";
  }
  return out;
}

}  // namespace tamsel::tmasm
