/*
 * Runs two modal dialogs, a question with buttons and a one-line text input, drawn on a canvas and
 * shown in a window of the platform backend. Both measure the wrapped text to size the window,
 * open it, then loop: redraw and present after a change, wait for an event, and turn it into
 * focus, press or text changes. The prompt, labels and typed text arrive as UTF-8 and are measured
 * and edited as code page 932; the typed answer is converted back at the end. Both return false
 * before a window opens if the backend or the fonts cannot serve.
 */
#include "display/dialog_window.h"

#include <algorithm>

#include "app/runtime.h"
#include "display/widgets.h"
#include "graphics/glyphs.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Virtual-key codes the dialog answers to.
constexpr int kVkBack = 8;
constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkLeft = 37;
constexpr int kVkRight = 39;
constexpr int kVkDelete = 46;
constexpr int kVkV = 'V';

constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;
constexpr int kLineHeight = kWidgetTextSize + 4;
constexpr int kMaxTextWidth = 480;
constexpr int kFieldWidth = 320;
constexpr int kFieldHeight = 26;
// Bounds one wait for an event; when it brings none, the loops go round again without redrawing.
constexpr int kEventWaitMs = 100;

// Whether the glyph library can draw here: a font list with a face that opens.
bool canDrawText(Runtime& rt) {
  if (rt.graphics.glyphs.fonts.empty()) return false;
  // Draws a trial glyph at the size the dialogs use, since a listed font may still fail to open.
  return rasteriseGlyph(rt, kDialogTextSlot, 'A', kWidgetTextSize, kWidgetTextSize, 0, 1) != nullptr;
}

uint32_t iconColour(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return 0xFFD03030;
    case MessageBoxIcon::Warning: return 0xFFE0A000;
    default: return 0xFF3070D0;
  }
}

const char* iconMark(MessageBoxIcon icon) {
  switch (icon) {
    case MessageBoxIcon::Error: return "x";
    case MessageBoxIcon::Warning: return "!";
    case MessageBoxIcon::Question: return "?";
    default: return "i";
  }
}

// A filled disc with the icon's mark.
void drawIcon(Runtime& rt, Canvas& canvas, MessageBoxIcon icon, int x, int y) {
  const uint32_t colour = iconColour(icon);
  const int r = kIconSize / 2;
  for (int dy = 0; dy < kIconSize; ++dy) {
    for (int dx = 0; dx < kIconSize; ++dx) {
      // The centre is pixel (16, 16), so the disc is slightly uneven: column 0 has cx = -16 and
      // gets one pixel, while column 31 has cx = 15 and gets those with cy from -5 to 5.
      const int cx = dx - r, cy = dy - r;
      if (cx * cx + cy * cy <= r * r) fillRect(canvas, {x + dx, y + dy, 1, 1}, colour);
    }
  }
  const std::string_view mark = iconMark(icon);
  drawText(rt, canvas, mark, x + (kIconSize - textWidth(rt, mark)) / 2, y + (kIconSize - kWidgetTextSize) / 2,
           0xFFFFFFFF, {x, y, kIconSize, kIconSize});
}

// The modal loop's common state: the window, its canvas and its buttons.
struct DialogRun {
  Runtime& rt;
  Canvas canvas;
  std::vector<Button> buttons;
  int focus = 0;     // the focused button, or -1 for the text field
  int pressed = -1;  // the button under a held left press

  int buttonAt(int x, int y) const {
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].rect.contains(x, y)) return static_cast<int>(i);
    }
    return -1;
  }
};

const DialogArea& area(Runtime& rt) { return *rt.platform.backend->dialogs; }

// One test serves both dialogs, so a backend without setDialogTextArea gets no question window
// either, although that window never calls it.
bool hasDialogWindow(Runtime& rt) {
  const DialogArea& a = area(rt);
  return a.openDialogWindow && a.presentDialogWindow && a.waitDialogEvent && a.closeDialogWindow &&
         a.setDialogTextArea;
}

// Buttons in a row at the bottom right of a `width` x `height` dialog.
std::vector<Button> layOutButtons(Runtime& rt, const std::vector<MessageBoxButton>& from, int width, int height) {
  std::vector<Button> buttons;
  int x = width - kMargin;
  // Places the buttons from the right edge leftwards and inserts each at the front, so the result
  // keeps the order of `from`; the caller relies on equal indices to find the chosen id. In a 300
  // wide dialog two short labels give the last button x = 300 - 16 - 88 = 196 and the first x =
  // 196 - 8 - 88 = 100.
  for (auto it = from.rbegin(); it != from.rend(); ++it) {
    Button b;
    b.label = utf8ToCp932(it->labelUtf8);
    const int w = std::max(kButtonWidth, textWidth(rt, b.label) + 24);
    x -= w;
    b.rect = {x, height - kMargin - kButtonHeight, w, kButtonHeight};
    b.isDefault = it->isDefault;
    buttons.insert(buttons.begin(), b);
    x -= kButtonGap;
  }
  return buttons;
}

// Must use the same width formula as layOutButtons, or the row would not fit the dialog sized from
// it. Two short labels need 88 + 8 + 88 = 184; the gap after the last button is taken off again,
// so the list must not be empty.
int buttonRowWidth(Runtime& rt, const std::vector<MessageBoxButton>& from) {
  int width = 0;
  for (const MessageBoxButton& b : from) {
    width += std::max(kButtonWidth, textWidth(rt, utf8ToCp932(b.labelUtf8)) + 24) + kButtonGap;
  }
  return width - kButtonGap;
}

// The wrapped prompt, one line under the other from `left`, `top`.
void drawLines(DialogRun& run, const std::vector<std::string>& lines, int left, int top) {
  for (size_t i = 0; i < lines.size(); ++i) {
    drawText(run.rt, run.canvas, lines[i], left, top + static_cast<int>(i) * kLineHeight + 2, kTextColour,
             {0, 0, run.canvas.width, run.canvas.height});
  }
}

void drawButtons(DialogRun& run) {
  for (size_t i = 0; i < run.buttons.size(); ++i) {
    Button& b = run.buttons[i];
    // Focus and press live in the run as indices and are copied into the buttons just before
    // drawing; -1 matches no button.
    b.focused = run.focus == static_cast<int>(i);
    b.pressed = run.pressed == static_cast<int>(i);
    drawButton(run.rt, run.canvas, b);
  }
}

void present(DialogRun& run) {
  area(run.rt).presentDialogWindow(run.rt.platform, run.canvas.pixels.data(), run.canvas.width, run.canvas.height);
}

// Focus moves among the buttons (and the field at -1 when there is one).
void moveFocus(DialogRun& run, int step, bool withField) {
  const int first = withField ? -1 : 0;
  const int count = static_cast<int>(run.buttons.size()) - first;
  // Shifts the range to start at 0, wraps, and shifts back. The remainder of a negative number is
  // negative in C++, hence the added count: with three buttons, step -1 from 0 gives -1, then 2.
  // With the field and one button, focus alternates between -1 and 0.
  run.focus = ((run.focus - first + step) % count + count) % count + first;
}

// --- the text field's editing -----------------------------------------------------------

size_t previousBoundary(const std::string& text, size_t caret) {
  size_t pos = 0, last = 0;
  while (pos < caret) {
    last = pos;
    pos += sjisCharLength(text, pos);
  }
  return last;
}

size_t characterCount(const std::string& text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); pos += sjisCharLength(text, pos)) ++count;
  return count;
}

// Inserts character by character at the caret, which moves past each one. The limit counts
// characters, not bytes, and zero or less means none; once it is reached the rest is dropped, so
// with limit 5 and 4 characters present "xyz" adds only "x".
void insertText(TextField& field, const std::string& utf8, int maxCharacters) {
  const std::string text = utf8ToCp932(utf8);
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = sjisCharLength(text, pos);
    // Drops tabs and line breaks, which a pasted text may bring. The cast matters: half-width
    // katakana are single bytes above 127 and would be negative, thus below 32, where char is
    // signed.
    const bool control = length == 1 && static_cast<uint8_t>(text[pos]) < 32;
    if (!control) {
      if (maxCharacters > 0 && characterCount(field.text) >= static_cast<size_t>(maxCharacters)) return;
      field.text.insert(field.caret, text, pos, length);
      field.caret += length;
    }
    pos += length;
  }
}

// Moves and deletes by whole characters, so the caret never lands inside a two-byte one. Typed
// characters do not come through here but as Text events.
void editField(Runtime& rt, TextField& field, const DialogEvent& e, int maxCharacters) {
  if (e.key == kVkLeft && field.caret > 0) field.caret = previousBoundary(field.text, field.caret);
  else if (e.key == kVkRight && field.caret < field.text.size()) field.caret += sjisCharLength(field.text, field.caret);
  else if (e.key == kVkHome) field.caret = 0;
  else if (e.key == kVkEnd) field.caret = field.text.size();
  else if (e.key == kVkBack && field.caret > 0) {
    const size_t start = previousBoundary(field.text, field.caret);
    field.text.erase(start, field.caret - start);
    field.caret = start;
  } else if (e.key == kVkDelete && field.caret < field.text.size()) {
    field.text.erase(field.caret, sjisCharLength(field.text, field.caret));
  } else if (e.key == kVkV && (e.modifiers & kKeyCtrlHeld)) {
    std::string pasted;
    if (area(rt).clipboardText(rt.platform, pasted)) insertText(field, pasted, maxCharacters);
  }
}

}  // namespace

bool runQuestionWindow(Runtime& rt, const MessageBoxRequest& request, const std::vector<MessageBoxButton>& from,
                       int& chosenId) {
  if (!hasDialogWindow(rt) || !canDrawText(rt) || from.empty()) return false;
  const bool withIcon = request.icon != MessageBoxIcon::None;
  const std::vector<std::string> lines = wrapText(rt, utf8ToCp932(request.textUtf8), kMaxTextWidth);
  int textWidthMax = 0;
  for (const std::string& line : lines) textWidthMax = std::max(textWidthMax, textWidth(rt, line));
  const int textLeft = kMargin + (withIcon ? kIconSize + kGap : 0);
  const int textHeight = static_cast<int>(lines.size()) * kLineHeight;
  // The wider of text and button row decides: without an icon, a 100 wide text needs 132, but two
  // short buttons need 184 + 32 = 216. An icon moves the text's left edge from 16 to 60.
  const int width = std::max(textLeft + textWidthMax + kMargin, buttonRowWidth(rt, from) + 2 * kMargin);
  const int height = kMargin + std::max(textHeight, withIcon ? kIconSize : 0) + kGap + kButtonHeight + kMargin;

  if (!area(rt).openDialogWindow(rt.platform, {request.titleUtf8, width, height, request.ownerWindow})) return false;
  DialogRun run{rt, {}, layOutButtons(rt, from, width, height)};
  // The last button marked default gets the focus; with none marked it stays on the first.
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i].isDefault) run.focus = static_cast<int>(i);
  }
  // The button that Escape and the close box stand for. While it is -1 both are ignored, so the
  // player has to pick a button; a sole button always takes the role.
  int escape = -1;
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i].isEscape) escape = static_cast<int>(i);
  }
  if (from.size() == 1) escape = 0;

  int chosen = -1;
  bool dirty = true;
  while (chosen < 0) {
    if (dirty) {
      run.canvas.resize(width, height, kFaceColour);
      if (withIcon) drawIcon(rt, run.canvas, request.icon, kMargin, kMargin);
      // A text lower than the icon is centred beside it: a height of 20 starts (32 - 20) / 2 = 6
      // below the margin.
      const int textTop = kMargin + (withIcon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);
      drawLines(run, lines, textLeft, textTop);
      drawButtons(run);
      present(run);
      dirty = false;
    }
    DialogEvent e;
    if (!area(rt).waitDialogEvent(rt.platform, e, kEventWaitMs)) continue;
    dirty = true;
    switch (e.kind) {
      case DialogEventKind::Key:
        // The focus is a valid button index here, as this dialog moves it without the field's -1.
        if (e.key == kVkReturn || e.key == kVkSpace) chosen = run.focus;
        else if (e.key == kVkEscape && escape >= 0) chosen = escape;
        else if (e.key == kVkTab) moveFocus(run, (e.modifiers & kDialogShiftHeld) ? -1 : 1, false);
        else if (e.key == kVkLeft || e.key == kVkRight) moveFocus(run, e.key == kVkLeft ? -1 : 1, false);
        break;
      case DialogEventKind::PointerDown: run.pressed = run.buttonAt(e.x, e.y); break;
      case DialogEventKind::PointerUp:
        // A click counts only if it is released on the button it was pressed on; sliding off
        // before the release cancels it.
        if (run.pressed >= 0 && run.buttonAt(e.x, e.y) == run.pressed) chosen = run.pressed;
        run.pressed = -1;
        break;
      case DialogEventKind::Close:
        if (escape >= 0) chosen = escape;
        break;
      default: break;
    }
  }
  area(rt).closeDialogWindow(rt.platform);
  chosenId = from[static_cast<size_t>(chosen)].id;
  return true;
}

bool runTextInputWindow(Runtime& rt, const TextInputRequest& request, std::string& answerUtf8) {
  if (!hasDialogWindow(rt) || !canDrawText(rt)) return false;
  const std::vector<std::string> lines = wrapText(rt, utf8ToCp932(request.promptUtf8), kMaxTextWidth);
  int promptWidth = 0;
  for (const std::string& line : lines) promptWidth = std::max(promptWidth, textWidth(rt, line));
  const int promptHeight = static_cast<int>(lines.size()) * kLineHeight;
  const int width = std::max(promptWidth, kFieldWidth) + 2 * kMargin;
  const int height = kMargin + promptHeight + kGap + kFieldHeight + kGap + kButtonHeight + kMargin;

  if (!area(rt).openDialogWindow(rt.platform, {request.titleUtf8, width, height, request.ownerWindow})) return false;
  DialogRun run{rt, {}, layOutButtons(rt, {{1, "OK", true, false}}, width, height)};
  run.focus = -1;
  TextField field;
  // The field spans the dialog between its margins, so a prompt wider than 320 widens it too.
  field.rect = {kMargin, kMargin + promptHeight + kGap, width - 2 * kMargin, kFieldHeight};
  // Limit 0 lets the whole initial text in, even beyond maxCharacters; the limit applies to later
  // insertions.
  insertText(field, request.initialUtf8, 0);
  // Tells the platform where the caret is, as a strip 2 wide and as high as the field. Key and
  // Text events can move the caret, so both cases call it again.
  auto textArea = [&] {
    area(rt).setDialogTextArea(rt.platform, textFieldCaretX(rt, field), field.rect.y, 2, field.rect.height);
  };
  textArea();

  bool done = false, dirty = true;
  while (!done) {
    if (dirty) {
      run.canvas.resize(width, height, kFaceColour);
      drawLines(run, lines, kMargin, kMargin);
      field.focused = run.focus == -1;
      drawTextField(rt, run.canvas, field);
      drawButtons(run);
      present(run);
      dirty = false;
    }
    DialogEvent e;
    if (!area(rt).waitDialogEvent(rt.platform, e, kEventWaitMs)) continue;
    dirty = true;
    switch (e.kind) {
      case DialogEventKind::Key:
        // While a composition is open, Return does not end the dialog and no key reaches
        // editField, so the keys that steer the composition leave the field's text alone.
        if (e.key == kVkReturn && field.composition.empty()) done = true;
        else if (e.key == kVkTab) moveFocus(run, (e.modifiers & kDialogShiftHeld) ? -1 : 1, true);
        else if (e.key == kVkSpace && run.focus == 0) done = true;
        else if (run.focus == -1 && field.composition.empty()) editField(rt, field, e, request.maxCharacters);
        textArea();
        break;
      case DialogEventKind::Text:
        // Finished text replaces the composition, which is cleared even when the focus is on the
        // button and the text itself is dropped.
        field.composition.clear();
        if (run.focus == -1) insertText(field, e.textUtf8, request.maxCharacters);
        textArea();
        break;
      case DialogEventKind::Composition: field.composition = utf8ToCp932(e.textUtf8); break;
      case DialogEventKind::PointerDown:
        run.pressed = run.buttonAt(e.x, e.y);
        // A click in the field brings the focus back to it but leaves the caret where it was.
        if (field.rect.contains(e.x, e.y)) run.focus = -1;
        break;
      case DialogEventKind::PointerUp:
        if (run.pressed >= 0 && run.buttonAt(e.x, e.y) == run.pressed) done = true;
        run.pressed = -1;
        break;
      default: break;  // the close box does nothing: the dialog ends with OK only
    }
  }
  // Clears the text area while the window is still open.
  area(rt).setDialogTextArea(rt.platform, 0, 0, 0, 0);
  area(rt).closeDialogWindow(rt.platform);
  answerUtf8 = cp932ToUtf8(field.text);
  return true;
}

}  // namespace tamsel
