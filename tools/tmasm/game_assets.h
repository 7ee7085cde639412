#pragma once
// The game's media beside its sources: images, sounds, movies and fonts found in
// the folders of the source files (and below them) are copied into the game folder
// at the same relative paths, so that a game assembled elsewhere runs as it stands.
// A copy already there and at least as new is left alone.

#include <string>
#include <vector>

namespace tamsel::tmasm {

// False after telling the person on stderr what could not be copied.
bool copyGameAssets(const std::vector<std::string>& sourcePaths, const std::string& gameFolder);

}  // namespace tamsel::tmasm
