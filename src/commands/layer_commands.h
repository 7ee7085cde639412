#pragma once
// Commands on layers and frame files: LAYERDEL, LAYERGET, ANIMSET, ANIMFREE and
// ANIMGET. Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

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
