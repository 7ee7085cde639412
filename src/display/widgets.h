#pragma once
// A small kit of plain desktop widgets drawn by the engine into a canvas of 32-bit
// pixels: panels, text, buttons and a one-line text field. Text is Shift-JIS and is
// drawn with the glyph library in its dialog slot, in the default font. The dialog
// window uses the kit; anything else the engine draws as a desktop control can.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/pixel_view.h"

namespace tamsel {

struct Runtime;

// 0xAARRGGBB pixels, rows top-down.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  void resize(int w, int h, uint32_t colour);
};

// Makes `canvas` a copy of `picture`'s pixels, to draw over.
void copyPicture(Canvas& canvas, const PixelView& picture);
// `picture` with its pixels taken from `canvas` (a copy made by copyPicture).
PixelView canvasPicture(const Canvas& canvas, const PixelView& picture);

struct WidgetRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The colours of a plain light desktop theme.
constexpr uint32_t kFaceColour = 0xFFF0F0F0;
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kFieldColour = 0xFFFFFFFF;
constexpr uint32_t kLightEdge = 0xFFFFFFFF;
constexpr uint32_t kShadowEdge = 0xFFA0A0A0;
constexpr uint32_t kDarkEdge = 0xFF696969;
constexpr uint32_t kFocusColour = 0xFF3070D0;

constexpr int kWidgetTextSize = 16;  // glyph size of widget text in pixels

void fillRect(Canvas& canvas, const WidgetRect& rect, uint32_t colour);
// A one-pixel frame.
void frameRect(Canvas& canvas, const WidgetRect& rect, uint32_t colour);
// A raised (buttons, the window face) or sunken (fields) bevelled panel.
void drawPanel(Canvas& canvas, const WidgetRect& rect, bool sunken, uint32_t face);

// Width in pixels of one line of Shift-JIS text at the widget size.
int textWidth(Runtime& rt, std::string_view text);
// Draws one line with its top-left corner at (x, y), clipped to `clip`.
void drawText(Runtime& rt, Canvas& canvas, std::string_view text, int x, int y, uint32_t colour,
              const WidgetRect& clip);
// Splits text into lines at line feeds and where a line would pass `maxWidth`.
std::vector<std::string> wrapText(Runtime& rt, std::string_view text, int maxWidth);

struct Button {
  WidgetRect rect;
  std::string label;  // Shift-JIS
  bool focused = false;
  bool pressed = false;
  bool isDefault = false;
};
void drawButton(Runtime& rt, Canvas& canvas, const Button& button);

// One line of editable text: `text` and `composition` (the input method's text not
// yet committed, shown underlined at the caret) are Shift-JIS; `caret` is a byte
// offset in `text` on a character boundary.
struct TextField {
  WidgetRect rect;
  std::string text;
  std::string composition;
  size_t caret = 0;
  bool focused = false;
};
void drawTextField(Runtime& rt, Canvas& canvas, const TextField& field);
// The client position of the caret (where the input method shows its candidates).
int textFieldCaretX(Runtime& rt, const TextField& field);

}  // namespace tamsel
