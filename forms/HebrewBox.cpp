#include "forms/HebrewBox.h"

#include "forms/Application.h"
#include "forms/BoxFit.h"
#include "forms/Dpi.h"
#include "forms/Font.h"
#include "forms/Form.h"
#include "platform/Text1255.h"

namespace platform {

namespace {

// The box is made and shown inside MessageBoxExW. Once the system has set it up (WM_INITDIALOG,
// where Wine also lays it out), and before it is shown, its texts take the message font in its
// Hebrew version, its buttons their names, and it is laid out again in that font.
HHOOK hook = nullptr;
const std::vector<BoxButton>* namedButtons = nullptr;
const ShortenedList* shortenedList = nullptr;
HFONT boxFont = nullptr;
WNDPROC boxProcedure = nullptr;

// The box's own font need not have Hebrew letters (Wine's, under a non-Hebrew locale, has none):
// its texts take the message font's Hebrew version, or where there is none the windows' font.
HFONT BoxFontAt(int dpi) {
    if (HFONT font = CreateMessageFont(dpi)) return font;
    const Form* main = App().MainForm();
    return main ? CreateFontFor(main->Layout().font, dpi) : nullptr;
}

BOOL CALLBACK TakeTheWindowsFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

LRESULT CALLBACK SetUpBox(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(boxProcedure, box, message, wParam, lParam);
    if (message != WM_INITDIALOG || !namedButtons) return result;
    boxFont = BoxFontAt(WindowDpi(box));
    if (boxFont) EnumChildWindows(box, TakeTheWindowsFont, reinterpret_cast<LPARAM>(boxFont));
    for (const BoxButton& button : *namedButtons) {
        const HWND item = GetDlgItem(box, button.madeAs ? button.madeAs : button.id);
        if (button.madeAs && item) {
            SetWindowLongPtrW(item, GWLP_ID, button.id);
            if (GetWindowLongW(item, GWL_STYLE) & BS_DEFPUSHBUTTON)
                SendMessageW(box, DM_SETDEFID, button.id, 0);
        }
        SetWindowTextW(item, FromWindows1255(button.text).c_str());
    }
    namedButtons = nullptr;
    if (boxFont) FitBoxToItsFont(box, boxFont, shortenedList);
    return result;
}

// The first dialog made while the hook is set is the box; its controls come after it.
LRESULT CALLBACK TakeTheBox(int code, WPARAM wParam, LPARAM lParam) {
    const LRESULT next = CallNextHookEx(hook, code, wParam, lParam);
    if (code == HCBT_CREATEWND && namedButtons && !boxProcedure) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t name[8] = {};
        GetClassNameW(window, name, 8);
        if (!lstrcmpW(name, L"#32770"))
            boxProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SetUpBox)));
    }
    return next;
}

}  // namespace

int ShowHebrewBox(const std::wstring& text, std::string_view caption, UINT type,
                  const std::vector<BoxButton>& buttons, const ShortenedList* list) {
    // The box's layout follows the language its template is taken in.
    const WORD hebrew = MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT);
    return App().ShowBox([&](HWND owner) {
        namedButtons = &buttons;
        shortenedList = list;
        hook = SetWindowsHookExW(WH_CBT, TakeTheBox, nullptr, GetCurrentThreadId());
        const int pressed = MessageBoxExW(owner, text.c_str(), FromWindows1255(caption).c_str(),
                                          type | MB_RTLREADING | MB_RIGHT, hebrew);
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
        namedButtons = nullptr;
        shortenedList = nullptr;
        boxProcedure = nullptr;
        if (boxFont) DeleteObject(boxFont);
        boxFont = nullptr;
        return pressed;
    });
}

}  // namespace platform
