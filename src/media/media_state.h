#pragma once
// The runtime's share for movie playback and the embedded player window.

namespace tamsel {

struct MediaState {
};

}  // namespace tamsel
