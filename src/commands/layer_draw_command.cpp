/*
 * Collects the drawing command's arguments into one LayerDrawRequest, indexed by argument number,
 * and passes it to layerDraw. A number that cannot be read ends the command first, so nothing is
 * drawn from a partial request.
 */
#include "commands/layer_draw_command.h"

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "graphics/layer_draw.h"
#include "script/compiled_format.h"
#include "script/compiled_load.h"

namespace tamsel {
namespace {

bool isTextArgument(int id) {
  return id == kDrawSource || id == kDrawDestination || id == kDrawSecondDestination || id == kDrawText;
}

}  // namespace

int commandLayerDraw(Runtime& rt) {
  if (readArguments(rt, kCommandLayerDraw) < 0) return -1;
  LayerDrawRequest request;
  request.commandName = std::string(commandName(rt, kCommandLayerDraw));
  for (int id = 0; id < kDrawArgumentCount; ++id) {
    // Names are filled in for absent arguments too, so this comes before the test for presence.
    request.names[static_cast<size_t>(id)] = std::string(descriptorName(rt, kCommandLayerDraw, static_cast<size_t>(id)));
    const ArgumentPosition* position = argumentAt(rt, id);
    if (!position) continue;
    // Set before the kind is checked: a text argument of another kind counts as present, with its
    // text or path left empty.
    request.present[static_cast<size_t>(id)] = true;
    if (isTextArgument(id)) {
      // A text given another kind by the game's definitions reads as "".
      if (position->kind != kArgumentString) continue;
      const std::string text(argumentText(rt, id));
      if (id == kDrawText) request.text = text;
      else request.paths[static_cast<size_t>(id)] = text;
    } else if (!readIntegerOfAnyKind(rt, id, request.values[static_cast<size_t>(id)])) {
      return -1;
    }
  }
  return layerDraw(rt, request);
}

}  // namespace tamsel
