/*
 * Keeps a message as a byte queue and a step queue and plays them onto the message layer over
 * several frames. Appending writes at textLength and stepCount, while drawing reads at
 * textPosition and stepIndex; a drawn character moves both read positions, a control step just
 * stepIndex. For a waiting task, advanceMessage applies skip input, draws, applies advance input,
 * and releases the task once stepIndex has reached stepCount. setMessageLayer must have linked a
 * layer before anything can be drawn.
 */
#include "commands/message_step.h"

#include <algorithm>
#include <cstring>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "graphics/layer.h"
#include "resource/error_report.h"
#include "script/script_task.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Characters that may not begin a line (small kana, closing marks): at the last
// cell of a line they stay on it.
constexpr uint16_t kNoLineStart[] = {
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82E1, 0x82E3, 0x82E5, 0x82C1,  // ぁぃぅぇぉゃゅょっ
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,  // ァィゥェォャュョッ
    0x8142, 0x8141, 0x8176, 0x8178, 0x816A,                                  // 。、」』）
};
// Opening marks that may not end a line: within the last three cells they move on.
constexpr uint16_t kNoLineEnd[] = {0x8175, 0x8177, 0x8169};  // 「『（
constexpr uint16_t kExclamation = 0x8149;                     // ！
constexpr uint16_t kQuestion = 0x8148;                        // ？

bool listed(const uint16_t* begin, const uint16_t* end, uint16_t character) {
  return std::find(begin, end, character) != end;
}

// The range check matters because the codes come from the script, and commandMsgSet stores them as
// given apart from 0.
int64_t inputState(const Runtime& rt, int32_t code) {
  if (code < 0 || code >= kInputCodeCount) return 0;
  return rt.app.input.stateCounter[static_cast<size_t>(code)];
}

bool anyHeld(const Runtime& rt, const std::array<int32_t, 4>& codes) {
  return std::any_of(codes.begin(), codes.end(), [&](int32_t code) { return inputState(rt, code) > 0; });
}

// Matches a counter of exactly 1, so an input kept down acts once here, whereas anyHeld accepts it
// for as long as its counter is positive.
bool anyFirstPressed(const Runtime& rt, const std::array<int32_t, 4>& codes) {
  return std::any_of(codes.begin(), codes.end(), [&](int32_t code) { return inputState(rt, code) == 1; });
}

// drawMessage returns on a click wait with stepIndex still on it, so moving past it here is what
// resumes the display. The clock restarts because the time spent waiting would otherwise make the
// following characters due at once.
void passClickWait(MessageState& m) {
  m.clickWaiting = 0;
  m.restartClock = 1;
  m.stepIndex += 1;
}

// The first byte goes high, matching the tables above: bytes 0x81 0x48 give 0x8148. Positions past
// the buffer read as 0.
uint16_t characterAt(const MessageState& m, int32_t position, bool doubleByte) {
  const auto byte = [&](int32_t at) {
    return at < kMessageTextBytes ? static_cast<uint8_t>(m.text[static_cast<size_t>(at)]) : uint8_t{0};
  };
  return doubleByte ? static_cast<uint16_t>(byte(position) << 8 | byte(position + 1)) : byte(position);
}

// One character step: its line breaking, then drawing. Returns the number of steps
// it took (2 for "！" drawn together with a following "？").
class CharacterStep {
 public:
  CharacterStep(Runtime& rt, TreeNode* node, const Layer& layer) : rt_(rt), m_(rt.commands.message), node_(node),
                                                                   layer_(layer) {}

  // The tests run from the right edge inwards, so each later one can assume more free room. The
  // pen is compared before the glyph is drawn, with 2 pixels kept spare.
  int32_t run() {
    const MessageStep& step = m_.steps[static_cast<size_t>(m_.stepIndex)];
    const bool doubleByte = step.code == kStepDoubleByte;
    const int32_t w = step.glyphWidth;
    // Text already given up for this message (the page was full) draws nothing.
    if (m_.textPosition >= m_.textLength) return 1;
    const uint16_t character = characterAt(m_, m_.textPosition, doubleByte);
    if (pageFull()) return skipRest();
    const int32_t W = layer_.width;
    // With a layer 200 wide and glyphs 20 wide, a pen at 180 breaks whatever the character is,
    // since 180 + 20 + 2 >= 200.
    if (m_.penX + w + 2 >= W) return breakThenDraw(step, character);
    // In the same example this is the cell at 160. Ordinary characters leave it empty although
    // they would fit, and only those that may not begin a line use it.
    if (m_.penX + 2 * w + 2 >= W) {
      if (doubleByte && listed(std::begin(kNoLineStart), std::end(kNoLineStart), character)) {
        return draw(step, character);
      }
      return breakThenDraw(step, character);
    }
    // In the same example this covers the cells at 120 and 140, as 100 + 80 + 2 is still below
    // 200.
    if (m_.penX + 4 * w + 2 >= W && doubleByte) {
      if (listed(std::begin(kNoLineEnd), std::end(kNoLineEnd), character)) return breakThenDraw(step, character);
      if (character == kExclamation && nextIsQuestion()) {
        // Both marks are drawn in one go so that no line break can part them. stepIndex does not
        // move until the caller adds the returned 2, hence the + 1 for the second step.
        draw(step, character);
        draw(m_.steps[static_cast<size_t>(m_.stepIndex + 1)], kQuestion);
        return 2;
      }
    }
    return draw(step, character);
  }

  bool drew() const { return drew_; }

 private:
  // Control steps carry a glyph height as well, so this works before a newline or the end step; a
  // step not yet filled gives 0.
  int32_t followingHeight() const {
    const int32_t next = m_.stepIndex + 1;
    return next < kMessageSteps ? m_.steps[static_cast<size_t>(next)].glyphHeight : 0;
  }

  // With a layer 100 high and a following height of 20, the page is full from penY 78 on.
  bool pageFull() const { return m_.penY + followingHeight() + 2 >= layer_.height; }

  // Only the text is given up. Its character steps still pass one by one through the early return
  // in run, so control steps among them keep their effect.
  int32_t skipRest() {
    m_.textPosition = m_.textLength;
    return 1;
  }

  // The step code is checked as well as the bytes, so a control step between the two marks
  // prevents the pairing. The offset of 2 relies on the current character being a two-byte one.
  bool nextIsQuestion() const {
    const int32_t next = m_.stepIndex + 1;
    if (next >= m_.stepCount || m_.steps[static_cast<size_t>(next)].code != kStepDoubleByte) return false;
    return characterAt(m_, m_.textPosition + 2, true) == kQuestion;
  }

  int32_t breakThenDraw(const MessageStep& step, uint16_t character) {
    m_.penX = 0;
    m_.penY += step.glyphHeight;
    // Checked again because the pen has just moved down a line.
    if (pageFull()) return skipRest();
    return draw(step, character);
  }

  int32_t draw(const MessageStep& step, uint16_t character) {
    // Colours, size and boldness come from the step as queued, but smooth and fillMode from the
    // current state, so changing those two also affects text still pending. The pen moves by the
    // returned advance, not by the glyph width.
    const int32_t advance = drawGlyph(rt_, 0, character, step.colour, step.colour2, step.glyphWidth, step.glyphHeight,
                                      step.bold, m_.smooth, 0, m_.penX, m_.penY, m_.fillMode, node_);
    m_.penX += advance;
    m_.textPosition += isDoubleByte(character) ? 2 : 1;
    drew_ = true;
    return 1;
  }

  Runtime& rt_;
  MessageState& m_;
  TreeNode* node_;
  const Layer& layer_;
  bool drew_ = false;
};

// The first character is shown without delay. With a delay of 50 and the clock at 1000, a call at
// time 1120 lets two characters through, leaves the clock at 1100 and holds back the third.
bool due(Runtime& rt, MessageState& m, const MessageStep& step) {
  if (m.skipping || m.textPosition == 0) return true;
  const uint32_t now = platformNow(rt.platform);
  // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
  // 0x10 is 32.
  if (static_cast<int32_t>(now - m.typingClock) < step.delay) return false;
  // The clock moves by the delay, not to now, so a late frame catches up.
  m.typingClock += static_cast<uint32_t>(step.delay);
  return true;
}

// The buffers are emptied only if the caller has set clearPending; the task is released either
// way.
void releaseTask(MessageState& m, ScriptTask& task) {
  resetMessageBuffers(m);
  task.inMessage = 0;
}

}  // namespace

void resetMessageBuffers(MessageState& m) {
  if (!m.clearPending) return;
  m.clearPending = 0;
  m.textLength = m.stepCount = m.textPosition = m.stepIndex = 0;
  m.restartClock = 1;
  // The contents are wiped along with the counts because followingHeight can look one step past
  // the filled ones.
  std::fill(m.text.begin(), m.text.end(), 0);
  std::fill(m.steps.begin(), m.steps.end(), MessageStep{});
}

bool addMessageStep(MessageState& m, uint8_t code) {
  // The last slot stays free for the zero code that appendMessageText writes behind its final
  // step.
  if (m.stepCount >= kMessageSteps - 1) return false;
  MessageStep& step = m.steps[static_cast<size_t>(m.stepCount++)];
  step = MessageStep{};
  step.code = code;
  // The size is fixed when the step is queued, so a later font change does not alter line breaks
  // already pending.
  step.glyphWidth = static_cast<int16_t>(m.glyphWidth);
  step.glyphHeight = static_cast<int16_t>(m.glyphHeight);
  return true;
}

void appendMessageText(MessageState& m, std::string_view text, bool printableOnly) {
  size_t pos = 0;
  // The margin covers a two-byte character starting at 8189: it ends at 8191, the last index,
  // where the zero goes.
  while (pos < text.size() && m.stepCount < kMessageSteps - 1 && m.textLength < kMessageTextBytes - 2) {
    const size_t start = pos;
    const uint16_t character = nextCharacter(text, pos);
    const bool doubleByte = isDoubleByte(character);
    for (size_t i = start; i < pos; ++i) {
      char byte = text[i];
      // A tab or a half-width kana becomes a space. Two-byte characters are exempt because their
      // lead byte is above 126 and replacing it would destroy them.
      if (!doubleByte && printableOnly && (static_cast<uint8_t>(byte) < 32 || static_cast<uint8_t>(byte) > 126)) {
        byte = ' ';
      }
      m.text[static_cast<size_t>(m.textLength++)] = byte;
    }
    MessageStep& step = m.steps[static_cast<size_t>(m.stepCount++)];
    step.code = doubleByte ? kStepDoubleByte : kStepSingleByte;
    step.colour = m.colour;
    step.colour2 = m.colour2;
    step.glyphWidth = static_cast<int16_t>(m.glyphWidth);
    step.glyphHeight = static_cast<int16_t>(m.glyphHeight);
    step.bold = m.bold;
    // A speed of 50 gives 50 for a two-byte character and 25 for a one-byte one; an odd 25 gives
    // 12.
    step.delay = static_cast<int16_t>(doubleByte ? m.typingSpeed : m.typingSpeed / 2);
  }
  m.text[static_cast<size_t>(m.textLength)] = 0;
  m.steps[static_cast<size_t>(m.stepCount)].code = 0;
}

void setMessageLayer(Runtime& rt, void* node) {
  MessageState& m = rt.commands.message;
  // The old link is undone first; otherwise deleting the old layer later would clear the pointer
  // to the new one. The layer keeps the address of messageLayer, so the state must not move while
  // linked.
  if (Layer* old = layerOf(static_cast<TreeNode*>(m.messageLayer))) {
    old->otherRef = 0;
    old->otherHolder = nullptr;
  }
  m.messageLayer = nullptr;
  if (Layer* layer = layerOf(static_cast<TreeNode*>(node))) {
    // A layer has one further holder; taking it over clears the previous one's pointer.
    if (layer->otherHolder && layer->otherHolder != &m.messageLayer) *layer->otherHolder = nullptr;
    layer->otherRef = 1;
    layer->otherHolder = &m.messageLayer;
    m.messageLayer = node;
  }
}

void drawMessage(Runtime& rt) {
  MessageState& m = rt.commands.message;
  auto* node = static_cast<TreeNode*>(m.messageLayer);
  const Layer* layer = layerOf(node);
  if (!layer) return;
  bool drewAny = false;
  while (m.stepIndex < m.stepCount) {
    // Typing time counts from the first step handled after a restart, not from when the text was
    // queued.
    if (m.restartClock) {
      m.restartClock = 0;
      m.typingClock = platformNow(rt.platform);
    }
    const MessageStep& step = m.steps[static_cast<size_t>(m.stepIndex)];
    int32_t taken = 1;
    switch (step.code) {
      case kStepNewline:
      case kStepNewlineAlike:
        m.penX = 0;
        m.penY += step.glyphHeight;
        break;
      case kStepPage:
      case kStepPageAlike:
        // All four bytes of each pixel become 0. A layer without pixels only has its pen moved.
        if (layer->pixels) std::memset(layer->pixels, 0, static_cast<size_t>(layer->width) * layer->height * 4);
        m.penX = m.penY = 0;
        // The cleared page shows even when no glyph follows it in this frame.
        markChildArea(node);
        break;
      case kStepClickWait:
        m.clickWaiting = 1;
        m.skipping = false;
        return;
      case kStepEnd:
        break;
      case kStepSingleByte:
      case kStepDoubleByte: {
        // Returning keeps stepIndex on this character, so the next call tries it again.
        if (!due(rt, m, step)) return;
        CharacterStep character(rt, node, *layer);
        taken = character.run();
        drewAny = drewAny || character.drew();
        break;
      }
      default:
        report(rt, kBadMessageStepCode, true);
        return;
    }
    m.stepIndex += taken;
    if (drewAny) markChildArea(node);
  }
  m.skipping = false;
}

void advanceMessage(Runtime& rt, ScriptTask& task) {
  MessageState& m = rt.commands.message;
  if (m.mode != 1 || !layerOf(static_cast<TreeNode*>(m.messageLayer))) {
    // A discarded message is emptied whatever its MSGEND found; without a layer to
    // show it on, a message counts as shown.
    m.clearPending = 1;
    releaseTask(m, task);
    return;
  }
  const bool skipHeld = anyHeld(rt, m.skipCodes);
  // Done before the draw, so a wait reached in an earlier frame is passed and drawing goes on in
  // this one.
  if (skipHeld) {
    if (m.clickWaiting) passClickWait(m);
    else m.skipping = true;
  }
  drawMessage(rt);
  if (rt.app.stop) return;
  // Done after the draw, so a press passes a wait that was reached just now. In the middle of text
  // it sets skipping, which takes effect at the next draw.
  if (m.stepCount > 0 && (anyFirstPressed(rt, m.advanceCodes) || skipHeld)) {
    if (m.clickWaiting) passClickWait(m);
    else if (m.stepIndex < m.stepCount) m.skipping = true;
  }
  if (m.stepIndex < m.stepCount) return;
  if (m.stepIndex > 0) m.clearPending = 1;
  releaseTask(m, task);
}

}  // namespace tamsel
