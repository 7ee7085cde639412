#pragma once
// The runtime's share for the command handler table and the argument reader.

namespace tamsel {

struct CommandState {
};

}  // namespace tamsel
