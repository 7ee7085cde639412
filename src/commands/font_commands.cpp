/*
 * Sets and queries the text styles kept in the glyph state. The setter picks a style slot, changes
 * the fields whose arguments are given and makes slot 0 current again at its end. While it works
 * on slot 0 it also copies the fields it changes, apart from the font, into the message state. The
 * getter looks at slot 0 and answers one question per call into the variable of argument 16. Font
 * numbers count from 1 in scripts but from 0 in the style and the font list, so both commands
 * convert after the range check.
 */
#include <algorithm>
#include <string>
#include <type_traits>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "commands/command_catalogue.h"
#include "commands/message_commands.h"
#include "graphics/glyphs.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

enum AssignOperator : uint8_t { kSet = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4 };

// The style value after `op` with `operand`, kept within 0..maximum where the
// operator can leave it (a set value was range-checked by the reader).
int64_t applyOperator(int64_t current, uint8_t op, int64_t operand, int64_t maximum) {
  // Works in 64 bits so that the limit applies before the caller narrows the result: a width of
  // 200 multiplied by 2 gives 400 and is held at 256. Division drops the remainder (25 / 2 = 12),
  // and dividing by 0 keeps the current value.
  switch (op) {
    case kAdd: return std::min(current + operand, maximum);
    case kSubtract: return std::max<int64_t>(current - operand, 0);
    case kMultiply: return std::clamp<int64_t>(current * operand, 0, maximum);
    case kDivide: return operand == 0 ? current : std::clamp<int64_t>(current / operand, 0, maximum);
    default: return operand;
  }
}

// Checks a font number against 1..count: 101010 below, 101240 above.
bool fontNumberInRange(Runtime& rt, int id, int descriptor, int64_t number) {
  const int64_t count = static_cast<int64_t>(rt.graphics.glyphs.fonts.size());
  const std::string_view command = commandName(rt, id);
  const std::string_view argument = descriptorName(rt, id, static_cast<size_t>(descriptor));
  // Both tests must pass before a caller uses number - 1 as an index. With an empty font list even
  // 1 fails, at the upper test.
  if (number < 1) {
    reportAt(rt, kBelowMinimumCode, true, command, argument, number, 1);
    return false;
  }
  if (number > count) {
    reportAt(rt, kFontCountCode, true, command, argument, number, count);
    return false;
  }
  return true;
}

}  // namespace

int commandFontSet(Runtime& rt) {
  if (readArguments(rt, kCommandFontSet) < 0) return -1;
  GlyphState& glyphs = rt.graphics.glyphs;
  MessageState& m = rt.commands.message;
  int64_t value = 0;
  auto read = [&](int descriptor) { return hasArgument(rt, descriptor) && readIntegerOfAnyKind(rt, descriptor, value); };

  // A slot number outside the range is ignored and the slot that was already current is changed
  // instead.
  if (read(0) && value >= 0 && value < kTextStyleSlots) glyphs.currentSlot = static_cast<int32_t>(value);
  TextStyle& style = glyphs.styles[static_cast<size_t>(glyphs.currentSlot)];
  const bool messageSlot = glyphs.currentSlot == 0;
  int result = 0;

  // The number is handled before the name, so when both are given a name that is found wins. A bad
  // number sets result to -1, which skips the remaining fields but still reaches the slot reset.
  if (read(1)) {
    if (fontNumberInRange(rt, kCommandFontSet, 1, value)) style.font = static_cast<int32_t>(value - 1);
    else result = -1;
  }
  if (result == 0 && hasArgument(rt, 2)) {
    const int found = findFont(rt, argumentText(rt, 2));
    if (found >= 0) style.font = found;
  }
  if (result == 0 && read(3)) {
    style.smooth = static_cast<uint8_t>(value & 0xFF);
    if (messageSlot) m.smooth = style.smooth;
  }
  // Arguments 4..9 in order: each with its operator, within 0..maximum.
  auto assign = [&](int descriptor, int64_t maximum, auto& field, auto* messageCopy) {
    // An absent argument, or an earlier failure, leaves the field alone. The operator works on
    // this slot's own value, and the message copy then takes the finished result, so the two
    // agree.
    if (result != 0 || !read(descriptor)) return;
    using Field = std::remove_reference_t<decltype(field)>;
    field = static_cast<Field>(applyOperator(field, argumentOperator(rt, descriptor), value, maximum));
    if (messageSlot) *messageCopy = static_cast<std::remove_pointer_t<decltype(messageCopy)>>(field);
  };
  assign(4, 0xFFFFFF, style.colour, &m.colour);
  assign(5, 0xFFFFFF, style.colour2, &m.colour2);
  assign(6, 1, style.fillMode, &m.fillMode);
  assign(7, 256, style.glyphWidth, &m.glyphWidth);
  assign(8, 256, style.glyphHeight, &m.glyphHeight);
  assign(9, 1, style.bold, &m.bold);
  glyphs.currentSlot = 0;
  return rt.app.stop ? -1 : result;
}

int commandFontGet(Runtime& rt) {
  if (readArguments(rt, kCommandFontGet) < 0) return -1;
  const GlyphState& glyphs = rt.graphics.glyphs;
  const TextStyle& style = glyphs.styles[0];
  const VariableRef target = argumentReference(rt, 16);
  if (rt.app.stop) return -1;
  auto answer = [&](int64_t value) {
    storeResultInteger(rt, target, value);
    return rt.app.stop ? -1 : 0;
  };
  int64_t value = 0;
  // Selectors 1, 9 and 11 count only when their value is 1; for the others being present is
  // enough. The first match in the order below decides the answer.
  auto on = [&](int descriptor) { return hasArgument(rt, descriptor) && readIntegerOfAnyKind(rt, descriptor, value) && value == 1; };

  if (hasArgument(rt, 2)) return answer(style.smooth);
  if (hasArgument(rt, 3)) return answer(style.colour);
  if (hasArgument(rt, 4)) return answer(style.colour2);
  if (hasArgument(rt, 5)) return answer(style.fillMode);
  if (hasArgument(rt, 6)) return answer(style.glyphWidth);
  if (hasArgument(rt, 7)) return answer(style.glyphHeight);
  if (hasArgument(rt, 8)) return answer(style.bold);
  if (on(9)) return answer(static_cast<int64_t>(glyphs.fonts.size()));
  if (hasArgument(rt, 10)) return answer(0);
  // Measures only the first character of argument 15. Argument 12 asks for the advance and wins
  // over 13, the cell height; an empty text or a missing glyph answers 0.
  if (hasArgument(rt, 12) || hasArgument(rt, 13)) {
    const std::string text(argumentText(rt, 15));
    if (text.empty()) return answer(0);
    size_t pos = 0;
    const uint16_t character = nextCharacter(text, pos);
    const GlyphImage* glyph =
        rasteriseGlyph(rt, 0, character, style.glyphWidth, style.glyphHeight, style.bold, style.smooth);
    if (!glyph) return answer(0);
    return answer(hasArgument(rt, 12) ? glyph->advance : glyph->cellHeight);
  }
  const bool face = on(1);
  if (face || on(11)) {
    // Without argument 0 the question is about the style's own font: a stored index of 2 becomes
    // number 3 and leads back to fonts[2].
    int64_t number = style.font + 1;
    if (hasArgument(rt, 0) && !readIntegerOfAnyKind(rt, 0, number)) return -1;
    if (!fontNumberInRange(rt, kCommandFontGet, 0, number)) return -1;
    const FontEntry& entry = glyphs.fonts[static_cast<size_t>(number - 1)];
    if (face) {
      storeResultText(rt, target, entry.faceName);
      return rt.app.stop ? -1 : 0;
    }
    return answer(entry.scriptFlag);
  }
  return 0;
}

}  // namespace tamsel
