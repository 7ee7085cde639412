#pragma once
// Handlers of the layer commands: LAYERDEF, LAYERDEL, LAYERGET, ANIMSET, ANIMFREE
// and ANIMGET. They read their arguments; the layer work they ask for lives in
// graphics. Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

// LAYERDEF (command id 1): reads its arguments and carries the command out. Text
// arguments are 0, 26, 29, 30, 31 and 34; the others are numbers.
int commandLayerDef(Runtime& rt);

// Argument 0 a layer path: the layer goes, a group with everything below it. A
// path that names no layer does nothing.
int commandLayerDel(Runtime& rt);

// Argument 0 a layer path; the first present selector (1..18, in the order the
// handler lists them) answers into argument 19's variable; 20 and 21 a point.
// A missing layer answers 0 or "".
int commandLayerGet(Runtime& rt);

// Argument 0 a layer, 1 a frame file to open, 2 the frame to show in the layer.
int commandAnimSet(Runtime& rt);
int commandAnimFree(Runtime& rt);
// Argument 0 the result variable; selector 1 the frame count, 2..4 the header words.
int commandAnimGet(Runtime& rt);

}  // namespace tamsel
