#include "commands/command_catalogue.h"

#include "commands/arguments.h"
#include "commands/array_command.h"
#include "commands/calculation_commands.h"
#include "commands/data_file_commands.h"
#include "commands/flow_commands.h"
#include "commands/layer_commands.h"
#include "commands/save_commands.h"
#include "commands/task_commands.h"
#include "commands/variable_commands.h"
#include "script/executor.h"

namespace tamsel {
namespace {

// Handler names for the table below.
constexpr CommandHandler NOP = nopCommand;
constexpr CommandHandler ARGCHECK = argumentCheckCommand;
constexpr CommandHandler NOT_BUILT = notBuiltCommand;  // family not built yet: reports 900050
constexpr CommandHandler UNREGISTERED = nullptr;       // no command has this id: reports 900050

// One row per command id. A row whose handler is NOT_BUILT is a registered command
// whose family has not been written yet; it reports 900050 like an unknown id
// until its handler is put here.
constexpr std::array<CommandRow, kCommandSlots> kCatalogue{{
    {0, "ARGCHECK00", ARGCHECK},
    {1, "LAYERDEF", commandLayerDef},
    {2, "LAYERDRAW", NOT_BUILT},
    {3, "LAYERDEL", NOT_BUILT},
    {4, "LAYERGET", NOT_BUILT},
    {5, "CLIPSET", NOT_BUILT},
    {6, "CLIPGET", NOT_BUILT},
    {7, "CSVREAD", commandCsvRead},
    {8, "CSVCOUNT", commandCsvCount},
    {9, "NOP09", NOP},
    {10, "MSGBOX", NOT_BUILT},
    {11, "ELSEIF", commandElseIf},
    {12, "END", commandEnd},
    {13, "SWITCHSET", NOT_BUILT},
    {14, "ARGCHECK14", ARGCHECK},
    {15, "FILEOP", NOT_BUILT},
    {16, "FILEGET", NOT_BUILT},
    {17, "PLAYEROPEN", NOT_BUILT},
    {18, "PLAYERCLOSE", NOT_BUILT},
    {19, "PLAYERGET", NOT_BUILT},
    {20, "REALDEF", commandRealDef},
    {21, "FONTSET", NOT_BUILT},
    {22, "FONTGET", NOT_BUILT},
    {23, "FPSSET", NOT_BUILT},
    {24, "", UNREGISTERED},
    {25, "", UNREGISTERED},
    {26, "", UNREGISTERED},
    {27, "", UNREGISTERED},
    {28, "GOTO", commandGoto},
    {29, "GOSUB", commandGosub},
    {30, "IF", commandIf},
    {31, "ELSE", commandElse},
    {32, "IFBREAK", commandIfBreak},
    {33, "IFREDO", commandIfRedo},
    {34, "IFEND", commandIfEnd},
    {35, "SYSSET", NOT_BUILT},
    {36, "INTDEF", commandIntDef},
    {37, "NOP37", NOP},
    {38, "LABELGET", commandLabelGet},
    {39, "LET", commandLet},
    {40, "LOAD", commandLoad},
    {41, "LOOP", commandLoop},
    {42, "LOOPBREAK", commandLoopBreak},
    {43, "LOOPNEXT", commandLoopNext},
    {44, "LOOPEND", commandLoopEnd},
    {45, "", UNREGISTERED},
    {46, "MATH", commandMath},
    {47, "PROJECT", commandProject},
    {48, "MENUITEMSET", NOT_BUILT},
    {49, "MENUSHOW", NOT_BUILT},
    {50, "MENUITEMDEL", NOT_BUILT},
    {51, "MENUITEMGET", NOT_BUILT},
    {52, "ARGCHECK52", ARGCHECK},
    {53, "ARGCHECK53", ARGCHECK},
    {54, "ARGCHECK54", ARGCHECK},
    {55, "CURSORSET", NOT_BUILT},
    {56, "MOVIEPLAY", NOT_BUILT},
    {57, "MOVIESTOP", NOT_BUILT},
    {58, "MOVIEGET", NOT_BUILT},
    {59, "ARGCHECK59", ARGCHECK},
    {60, "NOP60", NOP},
    {61, "REGGET", NOT_BUILT},
    {62, "RETURN", commandReturn},
    {63, "NOP63", NOP},
    {64, "MSGEND", NOT_BUILT},
    {65, "NOP65", NOP},
    {66, "NOP66", NOP},
    {67, "NOP67", NOP},
    {68, "", UNREGISTERED},
    {69, "SAVE", commandSave},
    {70, "MEMSAVECLEAR", commandMemSaveClear},
    {71, "ARGCHECK71", ARGCHECK},
    {72, "SOUNDSET", NOT_BUILT},
    {73, "SOUNDDEL", NOT_BUILT},
    {74, "SOUNDGET", NOT_BUILT},
    {75, "STRDEF", commandStrDef},
    {76, "TIMERSET", NOT_BUILT},
    {77, "TASKSET", commandTaskSet},
    {78, "TASKEND", commandTaskEnd},
    {79, "TASKGET", commandTaskGet},
    {80, "MSGSET", NOT_BUILT},
    {81, "MSGGET", NOT_BUILT},
    {82, "TRAYSET", NOT_BUILT},
    {83, "ARGCHECK83", ARGCHECK},
    {84, "ARRAYOP", commandArrayOp},
    {85, "VARGET", commandVarGet},
    {86, "TEXTVALUE", NOT_BUILT},
    {87, "WAIT", commandWait},
    {88, "WINSET", NOT_BUILT},
    {89, "WINHIDE", NOT_BUILT},
    {90, "WINGET", NOT_BUILT},
    {91, "TEXT", NOT_BUILT},
    {92, "ANIMSET", NOT_BUILT},
    {93, "ANIMFREE", NOT_BUILT},
    {94, "ANIMGET", NOT_BUILT},
    {95, "", UNREGISTERED},
    {96, "", UNREGISTERED},
    {97, "", UNREGISTERED},
    {98, "", UNREGISTERED},
    {99, "", UNREGISTERED},
}};

constexpr bool rowsInIdOrder() {
  for (int i = 0; i < kCommandSlots; ++i) {
    if (kCatalogue[i].id != i) return false;
  }
  return true;
}
static_assert(rowsInIdOrder(), "one catalogue row per command id, in id order");

}  // namespace

const std::array<CommandRow, kCommandSlots>& commandCatalogue() { return kCatalogue; }

int nopCommand(Runtime&) { return 0; }

int argumentCheckCommand(Runtime& rt) {
  const ScriptTask* task = currentTask(rt);
  const int32_t index = rt.script.executor.currentCommand;
  if (!task || index < 0 || index >= task->body.commandCount) return 0;
  return readArguments(rt, task->body.commandIds[index]);
}

int notBuiltCommand(Runtime& rt) { return unknownCommandHandler(rt); }

}  // namespace tamsel
