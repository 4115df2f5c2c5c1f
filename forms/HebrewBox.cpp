#include "forms/HebrewBox.h"

#include "forms/Application.h"
#include "forms/BoxFit.h"
#include "forms/Form.h"
#include "platform/Text1255.h"

namespace platform {

namespace {

// The box is made and shown inside MessageBoxExW: its buttons are named as it is activated.
HHOOK hook = nullptr;
const std::vector<BoxButton>* namedButtons = nullptr;
HFONT boxFont = nullptr;
// Posted to the box once it is made, shown and active: by then the system has laid it out.
constexpr UINT kFitBox = WM_APP + 0x2A;
WNDPROC boxProcedure = nullptr;

LRESULT CALLBACK FitWhenPosted(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kFitBox) return CallWindowProcW(boxProcedure, box, message, wParam, lParam);
    FitBoxToItsFont(box, boxFont);
    return 0;
}

// The box's own font need not have Hebrew letters (Wine's, under a non-Hebrew locale, has none):
// its texts take the windows' font, which has.
BOOL CALLBACK TakeTheWindowsFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

LRESULT CALLBACK NameButtons(int code, WPARAM wParam, LPARAM lParam) {
    const LRESULT next = CallNextHookEx(hook, code, wParam, lParam);
    if (code == HCBT_ACTIVATE && namedButtons) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        if (boxFont) EnumChildWindows(box, TakeTheWindowsFont, reinterpret_cast<LPARAM>(boxFont));
        for (const BoxButton& button : *namedButtons)
            SetDlgItemTextW(box, button.id, FromWindows1255(button.text).c_str());
        // The system lays the box out in its own font, and for the whole screen; Wine does so
        // only after the box turns active.
        if (boxFont) {
            boxProcedure = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FitWhenPosted)));
            PostMessageW(box, kFitBox, 0, 0);
        }
        namedButtons = nullptr;
    }
    return next;
}

}  // namespace

int ShowHebrewBox(const std::wstring& text, const std::string& caption, UINT type,
                  const std::vector<BoxButton>& buttons, HFONT font) {
    // The box's layout follows the language its template is taken in.
    const WORD hebrew = MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT);
    return App().ShowBox([&](HWND owner) {
        namedButtons = &buttons;
        const Form* main = App().MainForm();
        boxFont = font ? font : main ? main->Font() : nullptr;
        hook = SetWindowsHookExW(WH_CBT, NameButtons, nullptr, GetCurrentThreadId());
        const int pressed = MessageBoxExW(owner, text.c_str(), FromWindows1255(caption).c_str(),
                                          type | MB_RTLREADING | MB_RIGHT, hebrew);
        if (hook) UnhookWindowsHookEx(hook);
        hook = nullptr;
        namedButtons = nullptr;
        return pressed;
    });
}

}  // namespace platform
