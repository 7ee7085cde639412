#pragma once
// The one message display: the pending message's text and steps, where the next
// glyph goes and how far the display has got. Text commands fill it, MSGEND makes
// the task wait, and the message step (message_step.h) shows it frame by frame.

#include <array>
#include <cstdint>
#include <vector>

namespace tamsel {

constexpr int32_t kMessageTextBytes = 8192;
constexpr int32_t kMessageSteps = 8192;
constexpr int32_t kNoInputCode = 1023;

// Step codes.
constexpr uint8_t kStepSingleByte = '1';
constexpr uint8_t kStepDoubleByte = '2';
constexpr uint8_t kStepClickWait = 'C';
constexpr uint8_t kStepNewline = 'R';
constexpr uint8_t kStepNewlineAlike = 'r';
constexpr uint8_t kStepPage = 'P';
constexpr uint8_t kStepPageAlike = 'p';
constexpr uint8_t kStepEnd = 'E';

struct MessageStep {
  uint8_t code = 0;
  int16_t glyphWidth = 0;
  int16_t glyphHeight = 0;
  int16_t delay = 0;  // milliseconds after the previous character
  int32_t colour = 0;
  int32_t colour2 = 0;
  uint8_t bold = 0;
};

struct MessageState {
  // The layer node that receives the text (a TreeNode*), or null. Its Layer's
  // otherHolder points here, so deleting the layer clears it.
  void* messageLayer = nullptr;
  int32_t typingSpeed = 0;
  int32_t endNewline = 0;
  int32_t endPageClear = 0;
  int32_t endClickWait = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  uint8_t mode = 0;  // 1: messages are shown; else discarded

  // Slot 0's style, as the text commands copy it into their steps.
  int32_t glyphWidth = 20;
  int32_t glyphHeight = 20;
  int32_t colour = 0xFFFFFF;
  int32_t colour2 = 0xFFFFFF;
  uint8_t bold = 0;
  uint8_t fillMode = 0;
  uint8_t smooth = 1;

  uint8_t clickWaiting = 0;
  uint8_t clearPending = 0;
  uint8_t restartClock = 1;
  bool skipping = false;    // characters are drawn without waiting
  uint32_t typingClock = 0; // when the last character was due

  // Input codes; kNoInputCode stands for none.
  std::array<int32_t, 4> advanceCodes{kNoInputCode, kNoInputCode, kNoInputCode, kNoInputCode};
  std::array<int32_t, 4> skipCodes{kNoInputCode, kNoInputCode, kNoInputCode, kNoInputCode};

  std::vector<char> text = std::vector<char>(kMessageTextBytes, 0);  // Shift-JIS, zero-terminated
  std::vector<MessageStep> steps = std::vector<MessageStep>(kMessageSteps);
  int32_t textLength = 0;
  int32_t stepCount = 0;
  int32_t textPosition = 0;
  int32_t stepIndex = 0;
};

}  // namespace tamsel
