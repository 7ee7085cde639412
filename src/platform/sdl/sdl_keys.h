#pragma once
// SDL keys as the engine's virtual-key codes (the codes games were written for).

#include <SDL.h>

#include <cstdint>

namespace tamsel {

// The virtual-key code of a key, 0 when the engine has none for it. Letters follow
// the keyboard layout (the key that types "a" is 'A'); every other key goes by its
// position, and the keypad by the Num Lock state, as the original desktop reported
// them.
uint8_t virtualKeyOf(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock);

// Fills keys[vk] with 0x80 for each key held now, including the combined Shift,
// Control and Alt codes 16, 17 and 18; other entries are left alone.
void readHeldKeys(uint8_t keys[256]);

}  // namespace tamsel
