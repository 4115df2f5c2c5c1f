#pragma once
#include <windows.h>

#include <string>

#include "platform/FunctionRef.h"

namespace platform {

// The text broken into lines no wider than width as measure gives them: each line of the text
// is broken after the last blank or backslash that lets it fit, or, where none does, after
// the last character that fits; a line keeps at least one character.
std::wstring BrokenToWidth(const std::wstring& text, int width,
                           FunctionRef<int(const wchar_t* text, int length)> measure);

// Lays a system message box out again in the font its texts show in, once that font is set:
// the text broken to at most about two thirds of the work area of the box's monitor, the icon
// beside it, the buttons in a row beneath, centred, and the box centred on that work area.
void FitBoxToItsFont(HWND box, HFONT font);

}  // namespace platform
