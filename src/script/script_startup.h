#pragma once

#include <cstdint>
// The script machine's part of start-up and of every frame.

namespace tamsel {

struct Runtime;

// The 4-byte key that unscrambles script bodies.
void buildScriptBodyKey(Runtime& rt);

// Evaluator entry tables and assignment operator tables.
void registerEvaluatorTables(Runtime& rt);

// The task tree with its empty-named group and the task "SYSTEM"; 0 or -1.
int buildTaskTree(Runtime& rt);

// Loads the compiled files and prepares "SYSTEM" at "SYSTEM_START": 0, 1 when the
// start failed (reported; a missing "SYSTEM_START" reports 108180 with that name),
// -1 when the task tree is missing.
int startScript(Runtime& rt);

// Starts the four script timers at `now` (ms).
void startScriptTimers(Runtime& rt, uint32_t now);

// One pass over the task tree: every enabled task gets one turn.
void runTaskTreePass(Runtime& rt);

// Pauses or resumes the scripts as the main window loses or regains the focus
// (input step of every frame). With the keep-running setting on (the default) the
// scripts never pause; otherwise the pause begins when the main window is
// inactive, and when it ends the running script timers are moved on by the paused
// time so that they do not count it.
void syncPause(Runtime& rt);

}  // namespace tamsel
