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

// The system's message box, in Hebrew whatever the system's language: laid out right to left
// (icon on the right), read right to left, with the buttons' texts given here. The program's
// windows are disabled while it is up. Its texts take the font given, or the main form's.
// Returns the identifier of the button pressed.
int ShowHebrewBox(const std::wstring& text, std::string_view caption, UINT type,
                  const std::vector<BoxButton>& buttons, HFONT font = nullptr);

}  // namespace platform
