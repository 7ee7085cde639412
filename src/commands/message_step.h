#pragma once
// The message display: the executor's hook into it, and the buffer operations the
// text commands share with it.
//
// A task showing a message (ScriptTask::inMessage) first advances the display at
// the start of its turn; it runs commands again once the display has cleared the
// flag. One advance: skip inputs held pass a click wait or start skipping; the
// pending steps are drawn as far as the typing clock allows (drawMessage); an
// advance input's first pressed frame passes a click wait or shows the rest up to
// the next one; once every step is shown the buffers are emptied and the task is
// released. With display mode other than 1, or without a message layer, the
// message is dropped and the task released at once.

#include <cstdint>
#include <string_view>

namespace tamsel {

struct Runtime;
struct ScriptTask;
struct MessageState;

void advanceMessage(Runtime& rt, ScriptTask& task);

// Draws pending steps into the message layer until a click wait, a character not
// yet due, or the end.
void drawMessage(Runtime& rt);

// When clearPending is set: clears it, empties text and steps and restarts the
// typing clock. The pen stays.
void resetMessageBuffers(MessageState& message);

// Adds a control step (click wait, newline, page, end) with the current glyph
// size; false when the step table is full.
bool addMessageStep(MessageState& message, uint8_t code);

// Appends characters with one step each; a one-byte character waits half the
// typing speed. `printableOnly` turns one-byte characters outside 32..126 into
// spaces. The caller has checked the room.
void appendMessageText(MessageState& message, std::string_view text, bool printableOnly);

// Makes `node` (a layer node, or null) the message layer.
void setMessageLayer(Runtime& rt, void* node);

}  // namespace tamsel
