#pragma once
#include <string>

// Real input through the X server (XTEST), as a user gives it: it reaches the active window.
namespace keyboard {

// xdotool key names, e.g. "Return", "Tab", "shift+Tab", "alt+F4"; several separated by blanks.
void Press(const std::string& keys);
// Types the text (letters, digits, blanks, backslashes and colons).
void Type(const std::string& text);
// A left click at the point, in screen coordinates.
void ClickAt(int x, int y);

}  // namespace keyboard
