#pragma once
// The runtime's share for save files and the staged save blocks.

namespace tamsel {

struct SaveState {
};

}  // namespace tamsel
