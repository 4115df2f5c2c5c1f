#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The error text as the error box shows it: a full stop is appended when the text is not empty
// and its last character's code is greater than that of the full stop.
std::string WithClosingFullStop(const std::string& text);

// The program's title from its file: the name without its folder and without everything from
// its first full stop on, every character after the first in lower case.
std::wstring ProgramTitle(const std::wstring& programFile);

// The standard error box: the text (Windows-1255) with the full-stop rule, the caption, an OK
// button and the stop icon, laid out left to right whatever the system's language.
void ShowErrorBox(HWND owner, const std::string& text, const std::wstring& caption);

}  // namespace platform
