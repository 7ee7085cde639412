#pragma once
// The graphics core's part of start-up, of every frame and of shut-down.

#include <string>

namespace tamsel {

struct Runtime;

// Detects the processor's features and binds the pixel primitives.
void bindPrimitives(Runtime& rt);

// Seeds the shuffle filter's pixel generator with the calendar time in seconds; a
// headless run takes the seconds of its virtual clock, so its shuffles repeat.
void seedPixelRandom(Runtime& rt);

// The arithmetic tables of the blend kernels.
void buildBlendTables(Runtime& rt);

// The layer tree with the display layer "W0" of the screen size; 0 or -1.
int buildLayerTree(Runtime& rt);

void startBlendWorkers(Runtime& rt);
void stopBlendWorkers(Runtime& rt);
void releaseGraphics(Runtime& rt);

// Composes the display layer of every window; 1 on a fatal condition, else 0.
int composeWindows(Runtime& rt);

// After presentation: clears the dirty state of every layer.
void resetLayerDirtyState(Runtime& rt);

// Writes the main window's display layer as a PNG; false when it cannot, with
// `problem` saying why (no game screen yet, or the system's reason the file could
// not be written).
bool writeSnapshot(Runtime& rt, const std::string& pathUtf8, std::string& problem);

}  // namespace tamsel
