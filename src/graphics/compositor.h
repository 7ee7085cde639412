#pragma once
// The software compositor: renders the children of a group layer into the group's
// buffer over its dirty rectangle, recursively, one blend job per child on the
// worker pool.

#include "graphics/worker_pool.h"

namespace tamsel {

struct Runtime;
struct TreeNode;

// Composes group `node`: 0, or -1 after a reported error (a mask path that does not
// resolve, a mask layer of another size than its child: 100310); rows drawn before
// the error stay drawn. `fromCommand` clears the group's useAlpha (a group composed
// by a command is drawn into its parent as an opaque image); the frame composes the
// display layers with false, which sets it.
//
// Over the dirty rectangle, clipped to the buffer and folded into the present
// rectangle: the topmost visible child that is Normal, opaque, without alpha and
// without a mask in effect and that covers the whole rectangle starts the drawing
// (nothing below it is drawn); without such a child the rectangle is cleared to
// transparent black first. Each child from there up is composed first when it is a
// group, then drawn unless it is invisible, of opacity 0, without pixels, outside
// the rectangle, or masked with mask level 0. The dirty state is left for the
// frame's reset.
int composeLayer(Runtime& rt, TreeNode* node, bool fromCommand);

// Runs one part of a blend job (kinds 101..104): rows [firstRow, endRow) of the
// clipped child, each through the kernel of the job's family, mode and opacity.
void runBlendJob(const WorkerJob& job);

}  // namespace tamsel
