#include "commands/layer_commands.h"

#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "graphics/layer_define.h"
#include "script/compiled_load.h"

namespace tamsel {
namespace {

bool isTextArgument(int id) {
  return id == kDefinePath || id == kDefineGpuText || id == kDefineImageFile || id == kDefineSharedLayer ||
         id == kDefineMaskImage || id == kDefineMaskLayer;
}

}  // namespace

int commandLayerDef(Runtime& rt) {
  if (readArguments(rt, kCommandLayerDef) < 0) return -1;
  LayerDefinition d;
  d.commandName = std::string(commandName(rt, kCommandLayerDef));
  for (int id = 0; id < kDefineArgumentCount; ++id) {
    const ArgumentPosition* position = argumentAt(rt, id);
    if (!position) continue;
    LayerArgument& argument = d[id];
    argument.present = true;
    argument.assignOperator = position->assignOperator;
    // A game whose definitions give an argument another kind than ours gets 0 or
    // "" for it: the table keeps the values of earlier commands in the other field.
    if (isTextArgument(id)) {
      if (position->kind == kArgumentString) argument.text = std::string(argumentText(rt, id));
    } else if (position->kind == kArgumentNumeric) {
      argument.value = position->integer;
    } else if (position->kind == kArgumentRaw) {
      argument.value = evaluateArgumentInteger(rt, id);
      if (rt.app.stop) return -1;
    }
  }
  return defineLayer(rt, d);
}

}  // namespace tamsel
