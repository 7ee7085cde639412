#pragma once
// The runtime's share for the sound thread, the sound tree and its channels.

namespace tamsel {

struct SoundState {
};

}  // namespace tamsel
