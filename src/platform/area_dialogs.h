#pragma once
// Dialogs area: modal questions to the player and the desktop's clipboard.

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

// A window of its own for a dialog the engine draws (see app/dialogs.h).
struct DialogWindowRequest {
  std::string titleUtf8;
  int width = 0;
  int height = 0;
  int ownerWindow = -1;  // engine window to centre on, or -1 for the desktop's centre
};

enum class DialogEventKind : uint8_t {
  None,
  Key,           // key = virtual-key code; modifiers = kKeyAltHeld | kKeyCtrlHeld | kDialogShiftHeld
  Text,          // textUtf8: committed text (typed, or confirmed by the input method)
  Composition,   // textUtf8: the input method's text still being composed ("" when it ends)
  PointerDown,   // x, y: client position of a left press
  PointerUp,
  PointerMoved,
  Close,         // the dialog's close box
  Exposed,       // the content must be presented again
};

constexpr int kDialogShiftHeld = 4;

struct DialogEvent {
  DialogEventKind kind = DialogEventKind::None;
  int key = 0;
  int modifiers = 0;
  int x = 0;
  int y = 0;
  std::string textUtf8;
};

struct DialogArea {
  // Modal message box; returns the id of the chosen button.
  int (*showMessageBox)(Platform&, const MessageBoxRequest&);
  // Puts plain text on the clipboard; false when the desktop refused it.
  bool (*setClipboardText)(Platform&, const std::string& textUtf8);
  // The clipboard's plain text; false when it holds none (empty, an image, no
  // clipboard at all).
  bool (*clipboardText)(Platform&, std::string& textUtf8);

  // --- the dialog window (null where the backend has none) ---
  // Opens the one dialog window, shown and focused, above its owner; false when it
  // cannot. Events of the engine's other windows wait until it closes.
  bool (*openDialogWindow)(Platform&, const DialogWindowRequest&);
  // Shows a width x height image of 32-bit pixels (0xAARRGGBB, rows top-down).
  void (*presentDialogWindow)(Platform&, const uint32_t* pixels, int width, int height);
  // The next event of the dialog window, waiting up to `timeoutMs`; false when none came.
  bool (*waitDialogEvent)(Platform&, DialogEvent&, int timeoutMs);
  // Turns text input (and the input method) on for the field at this client
  // rectangle, where the input method puts its candidates; width 0 turns it off.
  void (*setDialogTextArea)(Platform&, int x, int y, int width, int height);
  void (*closeDialogWindow)(Platform&);
};

}  // namespace tamsel
