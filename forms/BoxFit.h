#pragma once
#include <windows.h>

#include <string>

#include "forms/HebrewBox.h"
#include "platform/FunctionRef.h"

namespace platform {

// The text broken into lines no wider than width as measure gives them: each line of the text
// is broken after the last blank or backslash that lets it fit, or, where none does, after
// the last character that fits; a line keeps at least one character.
std::wstring BrokenToWidth(const std::wstring& text, int width,
                           FunctionRef<int(const wchar_t* text, int length)> measure);

// The text with the list's lines from kept on left out, in their place one line that says how
// many.
std::wstring WithListCut(const std::wstring& text, const ShortenedList& list, size_t kept);

// Lays a system message box out again in the font its texts show in, once that font is set:
// the text broken to at most about two thirds of the width of the work area of the box's
// monitor, the icon beside it, the buttons in a row beneath, centred, and the box centred on
// that work area. Where the box would be taller than the work area, the list's lines give
// way, from the last, to the line that says how many were left out; the box's text is then
// the one shown.
void FitBoxToItsFont(HWND box, HFONT font, const ShortenedList* list);

}  // namespace platform
