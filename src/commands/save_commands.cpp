/*
 * SAVE and LOAD first gather their script arguments into one SaveArguments record, then hand it to
 * the save module, which does the file work. MEMSAVECLEAR takes no such record and drops the
 * staged blocks directly. The stop flag in the runtime links the steps: a fatal message raises it
 * and the handler then answers -1.
 */
#include "commands/save_commands.h"

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "save/save_data.h"
#include "script/compiled_load.h"

namespace tamsel {
namespace {

// Reads the arguments of SAVE or LOAD into `out`: 0, or -1 after a message.
int readSaveArguments(Runtime& rt, int id, SaveArguments& out) {
  if (readArguments(rt, id) != 0) return -1;
  out.names.command = commandName(rt, id);
  out.names.fileArgument = descriptorName(rt, id, 0);
  out.names.blockArgument = descriptorName(rt, id, 1);
  if (hasArgument(rt, 0)) out.fileName = argumentText(rt, 0);
  if (const ArgumentPosition* block = argumentAt(rt, 1)) out.block = block->integer;
  out.variable = argumentReference(rt, 2);
  if (hasArgument(rt, 3)) out.layerPath = argumentText(rt, 3);
  // The argument helpers above return values and no status, so a fatal message from one of them
  // shows only in the stop flag.
  return rt.app.stop ? -1 : 0;
}

}  // namespace

int commandSave(Runtime& rt) {
  SaveArguments arguments;
  if (readSaveArguments(rt, kCommandSave, arguments) != 0) return -1;
  saveData(rt, arguments);
  return rt.app.stop ? -1 : 0;
}

int commandLoad(Runtime& rt) {
  SaveArguments arguments;
  if (readSaveArguments(rt, kCommandLoad, arguments) != 0) return -1;
  loadData(rt, arguments);
  return rt.app.stop ? -1 : 0;
}

int commandMemSaveClear(Runtime& rt) {
  if (readArguments(rt, kCommandMemSaveClear) != 0) return -1;
  clearStagedBlocks(rt);
  return 0;
}

}  // namespace tamsel
