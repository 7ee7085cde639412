/*
 * Draws panels, text, buttons and a text field by writing pixels into a Canvas on the CPU. Shapes
 * go through fillRect and glyphs through drawGlyphAt, and both cut their area to the canvas, so a
 * rectangle may lie partly outside it. Measuring, drawing and wrapping take their advances from
 * the same glyphOf lookup, which keeps centring, caret and line breaks in step with what is drawn.
 * To draw over a layer, copyPicture fills the canvas first and canvasPicture then wraps the result
 * as a view.
 */
#include "display/widgets.h"

#include <algorithm>
#include <cstring>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr int kFieldPadding = 4;

void blendPixel(uint32_t& pixel, uint32_t colour, uint32_t alpha) {
  auto mix = [&](int shift) {
    const uint32_t d = (pixel >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
    // Adding 127 makes the division round to nearest: 0 over 240 at alpha 128 gives (240 * 127 +
    // 127) / 255 = 120.
    return ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  };
  pixel = 0xFF000000 | mix(16) | mix(8) | mix(0);
}

WidgetRect intersect(const WidgetRect& a, const WidgetRect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that don't meet get size 0 rather than a negative one, so loops over the result
  // simply don't run.
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

WidgetRect whole(const Canvas& canvas) { return {0, 0, canvas.width, canvas.height}; }

// The glyph of one character at the widget size; null when there is no font.
const GlyphImage* glyphOf(Runtime& rt, uint16_t character) {
  return rasteriseGlyph(rt, kDialogTextSlot, character, kWidgetTextSize, kWidgetTextSize, 0, 1);
}

void drawGlyphAt(Canvas& canvas, const GlyphImage& glyph, int x, int y, uint32_t colour, const WidgetRect& clip) {
  // Clipping to the glyph's own box keeps the indices below inside its arrays: at x = -3 the loop
  // starts at canvas column 0 and reads glyph column 3.
  const WidgetRect area = intersect(intersect(clip, whole(canvas)), {x, y, glyph.width, glyph.height});
  for (int row = area.y; row < area.y + area.height; ++row) {
    const int gy = row - y;
    if (!glyph.rowWritten[static_cast<size_t>(gy)]) continue;
    for (int col = area.x; col < area.x + area.width; ++col) {
      const uint8_t alpha = glyph.alpha[static_cast<size_t>(gy) * glyph.width + (col - x)];
      if (alpha) blendPixel(canvas.pixels[static_cast<size_t>(row) * canvas.width + col], colour, alpha);
    }
  }
}

}  // namespace

void Canvas::resize(int w, int h, uint32_t colour) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  // assign overwrites all pixels, so nothing of the old picture survives a resize.
  pixels.assign(static_cast<size_t>(width) * height, colour);
}

void copyPicture(Canvas& canvas, const PixelView& picture) {
  canvas.width = picture.width;
  canvas.height = picture.height;
  canvas.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  // Copied row by row because the picture's stride may exceed width * 4, while canvas rows are
  // packed.
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(&canvas.pixels[static_cast<size_t>(y) * picture.width],
                picture.pixels + static_cast<size_t>(y) * picture.stride, static_cast<size_t>(picture.width) * 4);
  }
}

// The view borrows the canvas's memory and is valid only until the canvas is resized or destroyed.
// Size and position come from `picture`, so the canvas must still have that size.
PixelView canvasPicture(const Canvas& canvas, const PixelView& picture) {
  PixelView shown = picture;
  shown.pixels = reinterpret_cast<const uint8_t*>(canvas.pixels.data());
  shown.stride = picture.width * 4;
  return shown;
}

void fillRect(Canvas& canvas, const WidgetRect& rect, uint32_t colour) {
  const WidgetRect area = intersect(rect, whole(canvas));
  for (int row = area.y; row < area.y + area.height; ++row) {
    uint32_t* line = canvas.pixels.data() + static_cast<size_t>(row) * canvas.width;
    std::fill(line + area.x, line + area.x + area.width, colour);
  }
}

void frameRect(Canvas& canvas, const WidgetRect& r, uint32_t colour) {
  fillRect(canvas, {r.x, r.y, r.width, 1}, colour);
  fillRect(canvas, {r.x, r.y + r.height - 1, r.width, 1}, colour);
  fillRect(canvas, {r.x, r.y, 1, r.height}, colour);
  fillRect(canvas, {r.x + r.width - 1, r.y, 1, r.height}, colour);
}

void drawPanel(Canvas& canvas, const WidgetRect& r, bool sunken, uint32_t face) {
  fillRect(canvas, r, face);
  const uint32_t topLeft = sunken ? kShadowEdge : kLightEdge;
  const uint32_t bottomRight = sunken ? kLightEdge : kDarkEdge;
  fillRect(canvas, {r.x, r.y, r.width, 1}, topLeft);
  fillRect(canvas, {r.x, r.y, 1, r.height}, topLeft);
  // Drawn after the light edges, so the top-right and bottom-left corners take the bottom-right
  // colour.
  fillRect(canvas, {r.x, r.y + r.height - 1, r.width, 1}, bottomRight);
  fillRect(canvas, {r.x + r.width - 1, r.y, 1, r.height}, bottomRight);
}

int textWidth(Runtime& rt, std::string_view text) {
  int width = 0;
  for (size_t pos = 0; pos < text.size();) {
    const GlyphImage* glyph = glyphOf(rt, nextCharacter(text, pos));
    // A character without a glyph adds no width, just as drawText doesn't move on for it.
    if (glyph) width += glyph->advance;
  }
  return width;
}

void drawText(Runtime& rt, Canvas& canvas, std::string_view text, int x, int y, uint32_t colour,
              const WidgetRect& clip) {
  for (size_t pos = 0; pos < text.size();) {
    const GlyphImage* glyph = glyphOf(rt, nextCharacter(text, pos));
    if (!glyph) continue;
    drawGlyphAt(canvas, *glyph, x, y, colour, clip);
    x += glyph->advance;
  }
}

std::vector<std::string> wrapText(Runtime& rt, std::string_view text, int maxWidth) {
  // Starting with one line means empty text still yields one empty line.
  std::vector<std::string> lines(1);
  int width = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    const uint16_t character = nextCharacter(text, pos);
    if (character == '\r') continue;
    if (character == '\n') {
      lines.emplace_back();
      width = 0;
      continue;
    }
    const GlyphImage* glyph = glyphOf(rt, character);
    const int advance = glyph ? glyph->advance : 0;
    // The check for an empty line lets a character wider than maxWidth stand alone instead of
    // leaving a blank line before it. With maxWidth 40 and advances of 16, the third character
    // would reach 48 and starts a new line.
    if (width + advance > maxWidth && !lines.back().empty()) {
      lines.emplace_back();
      width = 0;
    }
    // Copies the character's original bytes, so a two-byte character is never split between lines.
    lines.back().append(text.substr(start, pos - start));
    width += advance;
  }
  return lines;
}

void drawButton(Runtime& rt, Canvas& canvas, const Button& b) {
  drawPanel(canvas, b.rect, b.pressed, kFaceColour);
  // Painted over the bevel; the focus colour wins when the button is also the default.
  if (b.isDefault || b.focused) frameRect(canvas, b.rect, b.focused ? kFocusColour : kDarkEdge);
  const int labelWidth = textWidth(rt, b.label);
  const int shift = b.pressed ? 1 : 0;
  // An 80-pixel button with a 48-pixel label starts the text 16 pixels in; a pressed one moves it
  // one pixel right and down.
  drawText(rt, canvas, b.label, b.rect.x + (b.rect.width - labelWidth) / 2 + shift,
           b.rect.y + (b.rect.height - kWidgetTextSize) / 2 + shift, kTextColour, b.rect);
}

int textFieldCaretX(Runtime& rt, const TextField& f) {
  return f.rect.x + kFieldPadding + textWidth(rt, std::string_view(f.text).substr(0, f.caret));
}

void drawTextField(Runtime& rt, Canvas& canvas, const TextField& f) {
  drawPanel(canvas, f.rect, true, kFieldColour);
  if (f.focused) frameRect(canvas, f.rect, kFocusColour);
  const WidgetRect inner{f.rect.x + 2, f.rect.y + 2, f.rect.width - 4, f.rect.height - 4};
  const std::string_view text(f.text);
  const std::string_view before = text.substr(0, f.caret);
  // The text scrolls left when the caret would leave the field.
  const int innerWidth = f.rect.width - 2 * kFieldPadding;
  const int caretOffset = textWidth(rt, before) + textWidth(rt, f.composition);
  // In a field 100 wide, innerWidth is 92; a caret offset of 110 scrolls by 20 and puts the caret
  // 94 pixels from the field's left edge, inside the clip.
  const int scroll = std::max(caretOffset - innerWidth + 2, 0);
  const int baseX = f.rect.x + kFieldPadding - scroll;
  const int y = f.rect.y + (f.rect.height - kWidgetTextSize) / 2;
  drawText(rt, canvas, before, baseX, y, kTextColour, inner);
  int x = baseX + textWidth(rt, before);
  if (!f.composition.empty()) {
    const int width = textWidth(rt, f.composition);
    drawText(rt, canvas, f.composition, x, y, kTextColour, inner);
    fillRect(canvas, intersect({x, y + kWidgetTextSize + 1, width, 1}, inner), kTextColour);
    x += width;
  }
  if (f.focused) fillRect(canvas, intersect({x, y, 1, kWidgetTextSize}, inner), kTextColour);
  // Starts one pixel further right to leave room for the caret line. The caret must not exceed the
  // text's length, or substr throws.
  drawText(rt, canvas, text.substr(f.caret), x + 1, y, kTextColour, inner);
}

}  // namespace tamsel
