/*
 * Keeps one timed line of text in the display state and draws it over a copy of the picture being
 * presented. Showing a notice only stores it and raises a flag. The presenter polls that flag
 * first, which also expires an old notice, and then asks for the overlay.
 */
#include "display/player_notice.h"

#include <algorithm>

#include "app/runtime.h"
#include "platform/text_encoding.h"

namespace tamsel {
namespace {

constexpr int kPadding = 6;
constexpr int kOffset = 8;

}  // namespace

void showPlayerNotice(Runtime& rt, const std::string& textUtf8) {
  PlayerNotice& notice = rt.display.notice;
  notice.text = utf8ToCp932(textUtf8);
  notice.until = platformNow(rt.platform) + kPlayerNoticeMs;
  rt.display.noticeChanged = true;
}

bool playerNoticeChanged(Runtime& rt) {
  PlayerNotice& notice = rt.display.notice;
  // Unsigned difference: the clock may wrap around.
  if (!notice.text.empty() && static_cast<int32_t>(platformNow(rt.platform) - notice.until) >= 0) {
    notice.text.clear();
    notice.canvas = Canvas{};
    rt.display.noticeChanged = true;
  }
  // Reading the flag clears it, so a second call in the same frame returns false; call it once per
  // present.
  const bool changed = rt.display.noticeChanged;
  rt.display.noticeChanged = false;
  return changed;
}

PixelView withPlayerNotice(Runtime& rt, const PixelView& picture) {
  PlayerNotice& notice = rt.display.notice;
  if (notice.text.empty() || !picture.pixels || picture.width <= 0 || picture.height <= 0) return picture;
  const int width = textWidth(rt, notice.text);
  if (width <= 0) return picture;  // no font to draw it with
  Canvas& canvas = notice.canvas;
  copyPicture(canvas, picture);
  // Text 100 wide gives a panel of 112; in a 640-wide picture the panel stops at 624.
  const int panelWidth = std::min(width + 2 * kPadding, picture.width - 2 * kOffset);
  const int panelHeight = kWidgetTextSize + 2 * kPadding;
  const WidgetRect panel{kOffset, picture.height - kOffset - panelHeight, panelWidth, panelHeight};
  drawPanel(canvas, panel, false, kFaceColour);
  drawText(rt, canvas, notice.text, panel.x + kPadding, panel.y + kPadding, kTextColour, panel);
  return canvasPicture(canvas, picture);
}

}  // namespace tamsel
