#pragma once
#include <windows.h>

#include "forms/Layout.h"

namespace platform {

// The font of a layout row; a height of 0 means 8 points at the screen's resolution.
HFONT CreateFontFor(const FontLayout& font);

// An RGB colour, or the system colour it names.
COLORREF ColorOf(unsigned long color);

}  // namespace platform
