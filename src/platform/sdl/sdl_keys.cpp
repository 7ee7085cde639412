/*
 * Translates SDL keys to virtual-key codes, one key at a time or for the whole keyboard.
 * virtualKeyOf asks three sources in a fixed order: the letter the layout types, the keypad table,
 * then the key's position; the first that knows the key wins. readHeldKeys runs the same
 * translation over SDL's table of held keys, so both give a key the same code.
 */
#include "platform/sdl/sdl_keys.h"

namespace tamsel {
namespace {

uint8_t keypadKey(SDL_Scancode sc, bool numLock) {
  // Without Num Lock the keypad types the cursor keys printed under its digits.
  static const uint8_t withoutNumLock[10] = {45, 35, 40, 34, 37, 12, 39, 36, 38, 33};
  int digit = -1;
  // SDL numbers keypad 1 to 9 in a row with 0 after the 9, so 0 needs its own test. Keypad 7 gives
  // digit 7, hence 103 with Num Lock and 36, the code of Home, without it.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) digit = 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) digit = 0;
  if (digit >= 0) return numLock ? static_cast<uint8_t>(96 + digit) : withoutNumLock[digit];
  if (sc == SDL_SCANCODE_KP_PERIOD) return numLock ? 110 : 46;
  return 0;
}

uint8_t positionalKey(SDL_Scancode sc) {
  // A letter position gets here only when the layout types no plain a to z on that key, as with a
  // Cyrillic layout; the position then supplies the Latin letter.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<uint8_t>('A' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<uint8_t>('1' + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<uint8_t>(112 + (sc - SDL_SCANCODE_F1));
  // The codes run on from F12 (123) to F13 (124), but SDL's scancodes do not, hence two ranges.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return static_cast<uint8_t>(124 + (sc - SDL_SCANCODE_F13));
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_RETURN2: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_BACKSLASH: case SDL_SCANCODE_NONUSHASH: return 220;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_NONUSBACKSLASH: case SDL_SCANCODE_INTERNATIONAL1: return 226;
    case SDL_SCANCODE_INTERNATIONAL3: return 220;
    case SDL_SCANCODE_INTERNATIONAL4: return 28;   // convert
    case SDL_SCANCODE_INTERNATIONAL5: return 29;   // non-convert
    case SDL_SCANCODE_INTERNATIONAL2: return 242;  // kana
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_COMMA: return 108;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_HELP: return 47;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    default: return 0;
  }
}

}  // namespace

uint8_t virtualKeyOf(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock) {
  if (keycode >= 'a' && keycode <= 'z') return static_cast<uint8_t>('A' + (keycode - 'a'));
  // A result of 0 means the key is not in the keypad table, so keypad Enter and the arithmetic
  // keys go on to positionalKey.
  if (const uint8_t keypad = keypadKey(scancode, numLock)) return keypad;
  return positionalKey(scancode);
}

// Sets entries but clears none, so a caller that reuses the array must zero it first or released
// keys stay marked. SDL owns the state array and updates it as events are pumped.
void readHeldKeys(uint8_t keys[256]) {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
  for (int sc = 0; sc < count; ++sc) {
    if (!state[sc]) continue;
    const SDL_Scancode scancode = static_cast<SDL_Scancode>(sc);
    const uint8_t vk = virtualKeyOf(scancode, SDL_GetKeyFromScancode(scancode), numLock);
    // Skipping 0 keeps keys without a code from marking entry 0.
    if (vk) keys[vk] = 0x80;
  }
  // The sides are combined after the loop, when both are known: right Shift alone sets 161 and
  // thereby 16.
  if ((keys[160] | keys[161]) & 0x80) keys[16] = 0x80;
  if ((keys[162] | keys[163]) & 0x80) keys[17] = 0x80;
  if ((keys[164] | keys[165]) & 0x80) keys[18] = 0x80;
}

}  // namespace tamsel
