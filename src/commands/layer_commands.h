#pragma once
// Handlers of the layer commands. They read their arguments; the layer work they
// ask for lives in graphics.

namespace tamsel {

struct Runtime;

// LAYERDEF (command id 1): reads its arguments and carries the command out. Text
// arguments are 0, 26, 29, 30, 31 and 34; the others are numbers.
int commandLayerDef(Runtime& rt);

}  // namespace tamsel
