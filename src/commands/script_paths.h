#pragma once
// Where a path written in a game script may lead on disk: into the game folder and
// the save folder, nowhere else.

#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;

// True when the Shift-JIS `name` ('/' or '\' separators) is a form that could leave
// the game folder: absolute, with a drive letter, or with a ".." component.
bool pathLeavesGame(std::string_view name);

// Reports 101390 (not fatal) for `name`, refused by `command`.
void reportPathRefused(Runtime& rt, int command, std::string_view name);

// The UTF-8 host path of `name` for the command `command`: inside the game folder
// (existing folders and files matched ignoring ASCII case), or inside the save
// folder when the name starts with "save" and the save folder lies elsewhere.
// "" after reporting 101390 (not fatal) for a name that would leave them.
std::string scriptPathOnDisk(Runtime& rt, int command, std::string_view name);

// True when `hostPath` lies inside the save folder of this run.
bool insideSaveFolder(const Runtime& rt, const std::string& hostPath);

}  // namespace tamsel
