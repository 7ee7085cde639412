#include "app/input_record.h"

#include "app/runtime.h"

namespace tamsel {
namespace {

constexpr uint8_t kDown = 0x80;

// Mouse buttons have codes among the keys; 3 and 5..7 are made by the engine itself
// (cancel, wheel and movement), not by a device.
const char* buttonName(int code) {
  switch (code) {
    case 1: return "left";
    case 2: return "right";
    case 4: return "middle";
    default: return nullptr;
  }
}

bool recordedAsKey(int code) { return code >= 8; }

// Shift, Control and Alt in their plain and left/right forms.
bool isModifier(int code) { return (code >= 16 && code <= 18) || (code >= 160 && code <= 165); }

void writeChange(InputRecording& r, uint64_t frame, int code, uint8_t down) {
  r.down[code] = down;
  const char* state = down ? "down" : "up";
  if (const char* button = buttonName(code)) {
    std::fprintf(r.file, "%llu button %s %s\n", static_cast<unsigned long long>(frame), button, state);
  } else {
    std::fprintf(r.file, "%llu key %d %s\n", static_cast<unsigned long long>(frame), code, state);
  }
}

}  // namespace

bool startInputRecording(InputRecording& recording, const std::string& path, uint32_t seed) {
  recording.file = std::fopen(path.c_str(), "w");
  if (!recording.file) return false;
  std::fprintf(recording.file,
               "# input recorded by tamsel %s\n"
               "# replay: tamsel --headless --seed %u --input THIS_FILE GAME_DIR\n",
               TAMSEL_VERSION, seed);
  std::fflush(recording.file);
  return true;
}

void recordInputSample(Runtime& rt) {
  InputRecording& r = rt.app.inputRecording;
  if (!r.file) return;
  const uint64_t frame = rt.app.frameNumber + 1;
  const InputState& in = rt.app.input;
  bool wrote = false;
  // Within a frame the order is lost in the sampled states; modifiers go down first
  // and up last, so that a combination such as Alt+Enter replays as one.
  auto changed = [&](int code) {
    return (buttonName(code) || recordedAsKey(code)) && (in.keyState[code] & kDown) != r.down[code];
  };
  for (const bool modifiers : {true, false}) {
    for (int code = 1; code < 256; ++code) {
      if (isModifier(code) == modifiers && changed(code) && (in.keyState[code] & kDown)) {
        writeChange(r, frame, code, kDown);
        wrote = true;
      }
    }
  }
  for (const bool modifiers : {false, true}) {
    for (int code = 1; code < 256; ++code) {
      if (isModifier(code) == modifiers && changed(code)) {
        writeChange(r, frame, code, 0);
        wrote = true;
      }
    }
  }
  const DisplayWindow& main = rt.display.windows[0];
  // Only a pointer that moved: the game coordinates under a still pointer change
  // when the window's layout does, and the replay lays itself out the same way.
  if (in.pointerMoved && !main.farOutside) {
    std::fprintf(r.file, "%llu mouse %d %d\n", static_cast<unsigned long long>(frame), main.mouseX, main.mouseY);
    wrote = true;
  }
  if (in.wheelDelta != 0) {
    std::fprintf(r.file, "%llu wheel %s\n", static_cast<unsigned long long>(frame),
                 in.wheelDelta > 0 ? "forward" : "backward");
    wrote = true;
  }
  // Written as it happens: a recording is wanted most when the run ends badly.
  if (wrote) std::fflush(r.file);
}

void recordCloseBox(Runtime& rt) {
  InputRecording& r = rt.app.inputRecording;
  if (!r.file) return;
  std::fprintf(r.file, "%llu close\n", static_cast<unsigned long long>(rt.app.frameNumber + 1));
  std::fflush(r.file);
}

void stopInputRecording(InputRecording& recording) {
  if (recording.file) std::fclose(recording.file);
  recording.file = nullptr;
}

}  // namespace tamsel
