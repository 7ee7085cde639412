#pragma once
// Scripted input for headless runs (--input FILE): one event per line, applied at
// the start of the named frame's input sampling; a state holds until changed.
//
//   FRAME key VK down|up                     VK: virtual-key code, decimal or 0x hex (1..255)
//   FRAME button left|right|middle down|up
//   FRAME mouse X Y                          logical coordinates of the main window
//   FRAME wheel forward|backward
//   FRAME close                              the main window's close box
//   FRAME answer N                           the next question box is answered
//                                            with its button N (1 = leftmost)
//   FRAME answer-text TEXT                   the next text-input dialog is
//                                            answered with TEXT (the rest of the
//                                            line, UTF-8; may be empty)
//
// Answers wait in a queue from their frame on; a dialog with no answer of its
// kind waiting takes its default.
// FRAME counts from 1, up to 2147483647. Blank lines and lines starting with '#'
// are ignored.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

enum class ScriptedInputKind : uint8_t { Key, Button, Mouse, Wheel, Close, Answer, AnswerText };
enum class MouseButton : uint8_t { Left, Right, Middle };

struct ScriptedInput {
  uint64_t frame = 0;
  ScriptedInputKind kind = ScriptedInputKind::Close;
  int32_t code = 0;       // Key: virtual-key code; Button: MouseButton
  bool down = false;      // Key, Button
  int32_t x = 0;          // Mouse
  int32_t y = 0;
  bool forward = false;   // Wheel
  std::string text;       // AnswerText
};

// Parses the text of an input file; events come out ordered by frame, file order
// kept within a frame. On failure `error` names the line ("line 3: ...").
bool parseInputScript(const std::string& text, std::vector<ScriptedInput>& events, std::string& error);

// Reads and parses a file; on failure `error` starts with the file name.
bool loadInputScript(const std::string& path, std::vector<ScriptedInput>& events, std::string& error);

}  // namespace tamsel
