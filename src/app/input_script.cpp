/*
 * Turns the text of a scripted-input file into a list of events ordered by frame. Loading reads
 * the whole file into memory and hands it to the parser, which splits each line into words and has
 * a helper check them and fill one event. The first bad line ends the parse. Each level puts its
 * own context in front of the message, so a bad line is reported as path, line number, then
 * reason.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace tamsel {
namespace {

// Takes the word as a whole or fails, leaving value untouched: "-0x10" gives -16, while "12a",
// "+5" and a bare "0x" are refused.
bool parseInteger(const std::string& word, int64_t& value) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  int base = 10;
  bool negative = false;
  if (begin != end && *begin == '-') {
    negative = true;
    ++begin;
  }
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  if (begin == end) return false;
  uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, magnitude, base);
  // The cap at INT32_MAX lets callers narrow the result to int32_t without loss; it applies to the
  // magnitude, so -2147483648 is refused too.
  if (ec != std::errc() || ptr != end || magnitude > static_cast<uint64_t>(INT32_MAX)) return false;
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Reads words[0] unchecked, so the caller must have skipped blank lines. On failure the event may
// be partly filled and must be dropped.
bool parseLine(const std::vector<std::string>& words, const std::string& line, ScriptedInput& event,
               std::string& error) {
  int64_t frame = 0;
  if (!parseInteger(words[0], frame) || frame < 1) {
    error = "'" + words[0] + "' is not a frame number (1.." + std::to_string(INT32_MAX) + ")";
    return false;
  }
  event.frame = static_cast<uint64_t>(frame);
  // A line with nothing but a frame number gets an empty kind, which matches no branch and falls
  // through to the message at the end.
  const std::string& kind = words.size() > 1 ? words[1] : std::string();
  // The count includes the frame number and the kind, so "5 key 13 down" has four words. Each
  // branch calls this before it touches words[2] or words[3].
  auto expect = [&](size_t count, const char* form) {
    if (words.size() == count) return true;
    error = std::string("expected \"FRAME ") + form + "\"";
    return false;
  };
  auto upDown = [&](const std::string& word) {
    if (word == "down" || word == "up") {
      event.down = word == "down";
      return true;
    }
    error = "'" + word + "' is neither down nor up";
    return false;
  };
  if (kind == "key") {
    if (!expect(4, "key VK down|up")) return false;
    int64_t code = 0;
    if (!parseInteger(words[2], code) || code < 1 || code > 255) {
      error = "'" + words[2] + "' is not a virtual-key code (1..255)";
      return false;
    }
    event.kind = ScriptedInputKind::Key;
    event.code = static_cast<int32_t>(code);
    return upDown(words[3]);
  }
  if (kind == "button") {
    if (!expect(4, "button left|right|middle down|up")) return false;
    event.kind = ScriptedInputKind::Button;
    if (words[2] == "left") event.code = static_cast<int32_t>(MouseButton::Left);
    else if (words[2] == "right") event.code = static_cast<int32_t>(MouseButton::Right);
    else if (words[2] == "middle") event.code = static_cast<int32_t>(MouseButton::Middle);
    else {
      error = "'" + words[2] + "' is not a mouse button (left, right, middle)";
      return false;
    }
    return upDown(words[3]);
  }
  if (kind == "mouse") {
    if (!expect(4, "mouse X Y")) return false;
    int64_t x = 0, y = 0;
    if (!parseInteger(words[2], x) || !parseInteger(words[3], y)) {
      error = "mouse position must be two whole numbers";
      return false;
    }
    event.kind = ScriptedInputKind::Mouse;
    event.x = static_cast<int32_t>(x);
    event.y = static_cast<int32_t>(y);
    return true;
  }
  if (kind == "wheel") {
    if (!expect(3, "wheel forward|backward")) return false;
    if (words[2] != "forward" && words[2] != "backward") {
      error = "'" + words[2] + "' is neither forward nor backward";
      return false;
    }
    event.kind = ScriptedInputKind::Wheel;
    event.forward = words[2] == "forward";
    return true;
  }
  if (kind == "close") {
    if (!expect(2, "close")) return false;
    event.kind = ScriptedInputKind::Close;
    return true;
  }
  if (kind == "answer") {
    if (!expect(3, "answer N")) return false;
    int64_t button = 0;
    if (!parseInteger(words[2], button) || button < 1 || button > 3) {
      error = "'" + words[2] + "' is not a button number (1..3)";
      return false;
    }
    event.kind = ScriptedInputKind::Answer;
    event.code = static_cast<int32_t>(button);
    return true;
  }
  if (kind == "answer-text") {
    // The text is the rest of the line after one separating space, spaces kept.
    const size_t at = line.find("answer-text");
    // 11 is the length of "answer-text". The first match is the kind itself, as the word before it
    // has already parsed as a number. With two spaces after the kind, the text keeps the second
    // one.
    size_t start = at + 11;
    if (start < line.size()) ++start;
    event.kind = ScriptedInputKind::AnswerText;
    event.text = start < line.size() ? line.substr(start) : std::string();
    return true;
  }
  error = kind.empty() ? "an event is missing after the frame number"
                       : "unknown event '" + kind + "' (key, button, mouse, wheel, close, answer, answer-text)";
  return false;
}

}  // namespace

// The list is complete and sorted only when this returns true; after a failure it holds the events
// before the bad line, in file order.
bool parseInputScript(const std::string& text, std::vector<ScriptedInput>& events, std::string& error) {
  events.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++number;
    // Files with CRLF line ends leave a '\r' here. Splitting into words would skip it, but an
    // answer text is cut from the raw line and would keep it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream wordStream(line);
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') continue;
    ScriptedInput event;
    std::string reason;
    if (!parseLine(words, line, event, reason)) {
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    events.push_back(event);
  }
  // The file may name frames in any order. The sort has to be stable: a key down and up in the
  // same frame would otherwise be able to swap.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
  return true;
}

bool loadInputScript(const std::string& path, std::vector<ScriptedInput>& events, std::string& error) {
  // A folder opens as a stream that reads as empty: it must not pass for a script.
  if (isDirectory(path)) {
    error = path + ": is a folder, not an input file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (!parseInputScript(text.str(), events, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace tamsel
