#pragma once
// The runtime's share for layers, primitives, blend tables and the compositor.

namespace tamsel {

struct GraphicsState {
};

}  // namespace tamsel
