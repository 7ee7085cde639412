#pragma once
// The runtime's share for the compiler link and the debug aids.

namespace tamsel {

struct DevSupportState {
};

}  // namespace tamsel
