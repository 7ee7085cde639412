/*
 * Fixes which handler answers each command id and supplies the two handlers that several ids
 * share, one doing nothing and one only evaluating arguments. fillHandlerTable copies the non-null
 * handlers from here into the runtime's table, and instanceHandlerFor comes back later for the
 * optional chooser in a row's fourth field. That second use indexes the array directly by id, so a
 * row's position must equal its id, which is checked at compile time. The rows are constant; what
 * changes at run time lives in the runtime's own handler table.
 */
#include "commands/command_catalogue.h"

#include "commands/arguments.h"
#include "commands/array_command.h"
#include "commands/calculation_commands.h"
#include "commands/cursor_tray_commands.h"
#include "commands/data_file_commands.h"
#include "commands/dialog_commands.h"
#include "commands/file_commands.h"
#include "commands/flow_commands.h"
#include "commands/layer_commands.h"
#include "commands/layer_draw_command.h"
#include "commands/menu_commands.h"
#include "commands/message_commands.h"
#include "commands/movie_commands.h"
#include "commands/save_commands.h"
#include "commands/sound_commands.h"
#include "commands/system_commands.h"
#include "commands/task_commands.h"
#include "commands/variable_commands.h"
#include "commands/window_commands.h"
#include "script/executor.h"

namespace tamsel {
namespace {

// Handler names for the table below.
constexpr CommandHandler NOP = nopCommand;
// Bound to several ids, so the handler can't assume an id and has to look up the running command's
// own.
constexpr CommandHandler ARGCHECK = argumentCheckCommand;
// Every registered family is built now; the name stays for a family added later.
[[maybe_unused]] constexpr CommandHandler NOT_BUILT = notBuiltCommand;  // reports 900050
// fillHandlerTable skips a null handler, which leaves the slot at unknownCommandHandler. Such ids
// still need a row, because every later row would otherwise move down by one place.
constexpr CommandHandler UNREGISTERED = nullptr;       // no command has this id: reports 900050

// One row per command id. A row whose handler is NOT_BUILT is a registered command
// whose family has not been written yet; it reports 900050 like an unknown id
// until its handler is put here.
constexpr std::array<CommandRow, kCommandSlots> kCatalogue{{
    {kCommandArgCheck00, "ARGCHECK00", ARGCHECK},
    {kCommandLayerDef, "LAYERDEF", commandLayerDef},
    {kCommandLayerDraw, "LAYERDRAW", commandLayerDraw},
    {kCommandLayerDel, "LAYERDEL", commandLayerDel},
    {kCommandLayerGet, "LAYERGET", commandLayerGet},
    {kCommandClipSet, "CLIPSET", commandClipSet},
    {kCommandClipGet, "CLIPGET", commandClipGet},
    {kCommandCsvRead, "CSVREAD", commandCsvRead},
    {kCommandCsvCount, "CSVCOUNT", commandCsvCount},
    {kCommandNop09, "NOP09", NOP},
    {kCommandMsgBox, "MSGBOX", commandMsgBox},
    {kCommandElseIf, "ELSEIF", commandElseIf},
    {kCommandEnd, "END", commandEnd},
    {kCommandSwitchSet, "SWITCHSET", commandSwitchSet},
    {kCommandArgCheck14, "ARGCHECK14", ARGCHECK},
    {kCommandFileOp, "FILEOP", commandFileOp},
    {kCommandFileGet, "FILEGET", commandFileGet},
    {kCommandPlayerOpen, "PLAYEROPEN", commandPlayerOpen},
    {kCommandPlayerClose, "PLAYERCLOSE", commandPlayerClose},
    {kCommandPlayerGet, "PLAYERGET", commandPlayerGet},
    {kCommandRealDef, "REALDEF", commandRealDef},
    {kCommandFontSet, "FONTSET", commandFontSet},
    {kCommandFontGet, "FONTGET", commandFontGet},
    {kCommandFpsSet, "FPSSET", commandFpsSet},
    {24, "", UNREGISTERED},
    {25, "", UNREGISTERED},
    {26, "", UNREGISTERED},
    {27, "", UNREGISTERED},
    {kCommandGoto, "GOTO", commandGoto},
    {kCommandGosub, "GOSUB", commandGosub, gosubHandlerFor},
    {kCommandIf, "IF", commandIf, ifHandlerFor},
    {kCommandElse, "ELSE", commandElse},
    {kCommandIfBreak, "IFBREAK", commandIfBreak},
    {kCommandIfRedo, "IFREDO", commandIfRedo},
    {kCommandIfEnd, "IFEND", commandIfEnd},
    {kCommandSysSet, "SYSSET", commandSysSet},
    {kCommandIntDef, "INTDEF", commandIntDef},
    {kCommandNop37, "NOP37", NOP},
    {kCommandLabelGet, "LABELGET", commandLabelGet},
    {kCommandLet, "LET", commandLet, letHandlerFor},
    {kCommandLoad, "LOAD", commandLoad},
    {kCommandLoop, "LOOP", commandLoop},
    {kCommandLoopBreak, "LOOPBREAK", commandLoopBreak},
    {kCommandLoopNext, "LOOPNEXT", commandLoopNext},
    {kCommandLoopEnd, "LOOPEND", commandLoopEnd},
    {45, "", UNREGISTERED},
    {kCommandMath, "MATH", commandMath},
    {kCommandProject, "PROJECT", commandProject},
    {kCommandMenuItemSet, "MENUITEMSET", commandMenuItemSet},
    {kCommandMenuShow, "MENUSHOW", commandMenuShow},
    {kCommandMenuItemDel, "MENUITEMDEL", commandMenuItemDel},
    {kCommandMenuItemGet, "MENUITEMGET", commandMenuItemGet},
    {kCommandArgCheck52, "ARGCHECK52", ARGCHECK},
    {kCommandArgCheck53, "ARGCHECK53", ARGCHECK},
    {kCommandArgCheck54, "ARGCHECK54", ARGCHECK},
    {kCommandCursorSet, "CURSORSET", commandCursorSet},
    {kCommandMoviePlay, "MOVIEPLAY", commandMoviePlay},
    {kCommandMovieStop, "MOVIESTOP", commandMovieStop},
    {kCommandMovieGet, "MOVIEGET", commandMovieGet},
    {kCommandArgCheck59, "ARGCHECK59", ARGCHECK},
    {kCommandNop60, "NOP60", NOP},
    {kCommandRegGet, "REGGET", commandRegGet},
    {kCommandReturn, "RETURN", commandReturn, returnHandlerFor},
    {kCommandNop63, "NOP63", NOP},
    {kCommandMessageEnd, "MSGEND", commandMessageEnd},
    {kCommandNop65, "NOP65", NOP},
    {kCommandNop66, "NOP66", NOP},
    {kCommandNop67, "NOP67", NOP},
    {68, "", UNREGISTERED},
    {kCommandSave, "SAVE", commandSave},
    {kCommandMemSaveClear, "MEMSAVECLEAR", commandMemSaveClear},
    {kCommandArgCheck71, "ARGCHECK71", ARGCHECK},
    {kCommandSoundSet, "SOUNDSET", commandSoundSet},
    {kCommandSoundDel, "SOUNDDEL", commandSoundDel},
    {kCommandSoundGet, "SOUNDGET", commandSoundGet},
    {kCommandStrDef, "STRDEF", commandStrDef},
    {kCommandTimerSet, "TIMERSET", commandTimerSet},
    {kCommandTaskSet, "TASKSET", commandTaskSet},
    {kCommandTaskEnd, "TASKEND", commandTaskEnd},
    {kCommandTaskGet, "TASKGET", commandTaskGet},
    {kCommandMsgSet, "MSGSET", commandMsgSet},
    {kCommandMsgGet, "MSGGET", commandMsgGet},
    {kCommandTraySet, "TRAYSET", commandTraySet},
    {kCommandArgCheck83, "ARGCHECK83", ARGCHECK},
    {kCommandArrayOp, "ARRAYOP", commandArrayOp},
    {kCommandVarGet, "VARGET", commandVarGet},
    {kCommandTextValue, "TEXTVALUE", commandTextValue},
    {kCommandWait, "WAIT", commandWait},
    {kCommandWinSet, "WINSET", commandWinSet},
    {kCommandWinHide, "WINHIDE", commandWinHide},
    {kCommandWinGet, "WINGET", commandWinGet},
    {kCommandText, "TEXT", commandText},
    {kCommandAnimSet, "ANIMSET", commandAnimSet},
    {kCommandAnimFree, "ANIMFREE", commandAnimFree},
    {kCommandAnimGet, "ANIMGET", commandAnimGet},
    {95, "", UNREGISTERED},
    {96, "", UNREGISTERED},
    {97, "", UNREGISTERED},
    {98, "", UNREGISTERED},
    {99, "", UNREGISTERED},
}};

// Compares each row's id with its position in the array. It is constexpr so that the assertion
// below can run it during compilation, at no cost at run time.
constexpr bool rowsInIdOrder() {
  for (int i = 0; i < kCommandSlots; ++i) {
    // If the row for id 45 were removed, the MATH row would move to position 45 with id 46 and the
    // check would fail there. The array would still have 100 slots, the last one zero-filled, so
    // the array size alone would not reveal the loss.
    if (kCatalogue[i].id != i) return false;
  }
  // Only the ids are compared. A row with the right id but another command's name or handler still
  // compiles, so those two fields need checking by eye when a row is edited.
  return true;
}
// instanceHandlerFor reads commandCatalogue()[id] without searching, so a shifted row would give
// it another command's handler and chooser. fillHandlerTable goes by row.id and does not depend on
// the order.
static_assert(rowsInIdOrder(), "one catalogue row per command id, in id order");

}  // namespace

// Gives other files their access to the table, which has internal linkage. The reference stays
// valid for the whole run because the array has static storage.
const std::array<CommandRow, kCommandSlots>& commandCatalogue() { return kCatalogue; }

// The 0 lets the task go straight on to its next command in the same turn. As readArguments is not
// called, the shared argument table still holds the values of an earlier command.
int nopCommand(Runtime&) { return 0; }

// Finds the id by way of the running task: the task's body lists the ids of its commands, and the
// executor knows the position of the current one.
int argumentCheckCommand(Runtime& rt) {
  const ScriptTask* task = currentTask(rt);
  // This is a position in the body, not a command id; commandIds turns it into one below.
  const int32_t index = rt.script.executor.currentCommand;
  // Without a task, or with a position outside the body, there is no id to read arguments for. The
  // handler then returns 0 and reports nothing. The test must come before commandIds is indexed.
  if (!task || index < 0 || index >= task->body.commandCount) return 0;
  // The result is passed on unchanged, so a failed argument check ends the task's turn while 0
  // lets it go on.
  return readArguments(rt, task->body.commandIds[index]);
}

int notBuiltCommand(Runtime& rt) { return unknownCommandHandler(rt); }

}  // namespace tamsel
