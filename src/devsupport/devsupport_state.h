#pragma once
// The runtime's share for the compiler link and the debug aids.

namespace tamsel {

struct DevSupportState {
  // The player ended the program while the compiler was still at work: the start
  // ends, as the player asked, and that is no failure.
  bool closedWhileCompiling = false;
};

}  // namespace tamsel
