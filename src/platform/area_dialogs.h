#pragma once
// Dialogs area: modal questions to the player. The clipboard joins this area when
// the engine first needs it.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Platform;

enum class MessageBoxIcon : uint8_t { None, Information, Warning, Error, Question };

struct MessageBoxButton {
  int id = 0;
  std::string labelUtf8;
  bool isDefault = false;  // chosen by Enter, and the headless answer
  bool isEscape = false;   // chosen by Escape or by closing the box
};

struct MessageBoxRequest {
  std::string titleUtf8;
  std::string textUtf8;
  MessageBoxIcon icon = MessageBoxIcon::None;
  std::vector<MessageBoxButton> buttons;  // empty: a single "OK" button with id 1
  int ownerWindow = -1;                   // engine window index, or -1 for none
};

struct DialogArea {
  // Modal message box; returns the id of the chosen button.
  int (*showMessageBox)(Platform&, const MessageBoxRequest&);
};

}  // namespace tamsel
