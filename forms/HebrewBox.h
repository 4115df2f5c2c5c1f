#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// A button of a message box, by its identifier (IDOK, IDRETRY, IDCANCEL), and the text it is
// to carry in place of the system's.
struct BoxButton {
    int id;
    const char* text;  // Windows-1255
    // The button of the box's type that is to answer with id instead (0: the button id).
    int madeAs = 0;
};

// Lines of a box's text (counted from 0, a line ending at each line break) that may give way,
// from the last, to one line that says how many were left out, made from moreFormat (with
// one %u): so a box keeps within the screen's height however long the list.
struct ShortenedList {
    size_t firstLine;
    size_t lines;
    std::wstring moreFormat;
};

// The system's message box, in Hebrew whatever the system's language: laid out right to left
// (icon on the right), read right to left, with the buttons' texts given here. The program's
// windows are disabled while it is up. Its texts take the user's message font, at the box's
// DPI, and it is laid out anew in it within the work area of its screen. Returns the
// identifier of the button pressed.
int ShowHebrewBox(const std::wstring& text, std::string_view caption, UINT type,
                  const std::vector<BoxButton>& buttons, const ShortenedList* list = nullptr);

}  // namespace platform
