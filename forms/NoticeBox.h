#pragma once
#include <windows.h>

#include <string>

namespace platform {

// A box that tells the user something: the text (Windows-1255) read right to left, the
// caption, an OK button and the information icon.
void ShowNoticeBox(HWND owner, std::string_view text, const std::wstring& caption);

}  // namespace platform
