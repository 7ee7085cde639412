#pragma once
// The layer drawing command (LAYERDRAW): reads its arguments and hands them to the
// drawing operations of graphics/layer_draw.h.

namespace tamsel {

struct Runtime;

// Text arguments are the three layer paths (0, 1, 2) and the text (5); every other
// argument is a number, evaluated whether the game's definitions make it numeric
// or raw (the operation parameter 4 is raw by definition).
int commandLayerDraw(Runtime& rt);

}  // namespace tamsel
