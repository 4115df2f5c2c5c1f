#pragma once
#include <windows.h>

#include <string>

// Real input through the X server (XTEST), as a user gives it. Keys go to the window named:
// each call first waits until that window is active and holds the X input focus, and fails the
// test, naming where the focus is, when it does not come to be.
namespace keyboard {

// xdotool key names, e.g. "Return", "Tab", "shift+Tab", "alt+F4"; several separated by blanks.
void Press(HWND to, const std::string& keys);
// Types the text (letters, digits, blanks, backslashes and colons).
void Type(HWND to, const std::string& text);
// A left click at the point, in screen coordinates, once the focus has settled wherever it is.
void ClickAt(int x, int y);

}  // namespace keyboard
