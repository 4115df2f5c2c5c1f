#include "forms/ErrorBox.h"

#include "platform/Text1255.h"

namespace platform {

std::string WithClosingFullStop(const std::string& text) {
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') return text + '.';
    return text;
}

std::wstring ProgramTitle(const std::wstring& programFile) {
    const size_t folderEnd = programFile.find_last_of(L"\\/:");
    std::wstring title =
        folderEnd == std::wstring::npos ? programFile : programFile.substr(folderEnd + 1);
    title = title.substr(0, title.find(L'.'));
    if (title.size() > 1) CharLowerBuffW(&title[1], static_cast<DWORD>(title.size() - 1));
    return title;
}

void ShowErrorBox(HWND owner, const std::string& text, const std::wstring& caption) {
    // The box's layout follows the language its template is taken in: under a Hebrew user
    // interface that would mirror it, so ask for the neutral English one.
    const WORD leftToRightLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const std::wstring shown = FromWindows1255(WithClosingFullStop(text));
    const UINT style = MB_OK | MB_ICONSTOP;
    if (!MessageBoxExW(owner, shown.c_str(), caption.c_str(), style, leftToRightLanguage))
        MessageBoxW(owner, shown.c_str(), caption.c_str(), style);
}

}  // namespace platform
