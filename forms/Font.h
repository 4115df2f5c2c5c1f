#pragma once
#include <windows.h>

#include "forms/Layout.h"

namespace platform {

// The font of a layout row at dpi: its designed height scaled, or for a height of 0 8 points.
HFONT CreateFontFor(const FontLayout& font, int dpi);

// An RGB colour, or the system colour it names.
COLORREF ColorOf(unsigned long color);

}  // namespace platform
