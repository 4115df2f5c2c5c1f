#pragma once
#include <windows.h>

#include "forms/Layout.h"

namespace platform {

// The font of a layout row at dpi: its designed height scaled, or for a height of 0 8 points.
HFONT CreateFontFor(const FontLayout& font, int dpi);

// The font the user has chosen for message boxes, at dpi where the system gives it for one
// (Windows 10 on; before that at the system's), in its Hebrew version; null where the system
// does not tell.
HFONT CreateMessageFont(int dpi);

// An RGB colour, or the system colour it names.
COLORREF ColorOf(unsigned long color);

}  // namespace platform
