/*
 * Shows an information box for Windows-1255 text by converting it to wide characters for the
 * system's message box, and returns once the user has closed it.
 */
#include "forms/NoticeBox.h"

#include "platform/Text1255.h"

namespace platform {

void ShowNoticeBox(HWND owner, std::string_view text, const std::wstring& caption) {
    MessageBoxW(owner, FromWindows1255(text).c_str(), caption.c_str(),
                MB_OK | MB_ICONINFORMATION | MB_RTLREADING | MB_RIGHT);
}

}  // namespace platform
