#pragma once
// The one fonts-area implementation, shared by every backend that offers fonts.

#include "platform/area_fonts.h"

namespace tamsel::fonts {

extern const FontArea kFontArea;

}  // namespace tamsel::fonts
