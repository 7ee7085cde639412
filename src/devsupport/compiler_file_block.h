#pragma once
// The file block of the compiler link (layout in compiler_link_layout.h): written
// by the compiler, read by the engine into the compiler-provided file list.

#include <cstdint>
#include <string_view>
#include <vector>

#include "resource/resource_state.h"

namespace tamsel {

// True for a name that stays among the game's own places: relative (no leading
// '\' or '/', no drive), not empty, no ".." part.
bool isGamePlaceName(std::string_view name);

// Reads `count` files from `block`. False, with `files` empty, when one does not fit
// in the block, a name lacks its terminator or has one inside, or a name is not a
// game place; bytes after the last file are ignored.
bool readFileBlock(const std::vector<uint8_t>& block, uint32_t count, std::vector<CompilerFile>& files);

// The block holding `files`, for a compiler.
std::vector<uint8_t> writeFileBlock(const std::vector<CompilerFile>& files);

}  // namespace tamsel
