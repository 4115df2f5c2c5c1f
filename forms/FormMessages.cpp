// The messages that reach the form's window.
#include <oleacc.h>

#include "forms/Accessible.h"
#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Form.h"

namespace platform {

namespace {

// WM_DPICHANGED, which the headers name only for Windows 7 and later.
constexpr UINT kDpiChangedMessage = 0x02E0;

}  // namespace

// The system passes the pointer given to CreateWindowExW back in WM_NCCREATE; it is kept in the
// window's user data, where each later message finds its form. What arrives earlier, such as
// WM_GETMINMAXINFO, finds none and gets the default handling.
LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    // An exception must not unwind through the system code that called this procedure, so it ends
    // here and the message counts as handled.
    try {
        return form->Message(message, wParam, lParam);
    } catch (const std::exception& error) {
        App().ShowException(error);
        return 0;
    }
}

LRESULT Form::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCDESTROY clears window_ below, yet the default handling still needs the handle.
    const HWND self = window_;
    switch (message) {
        case WM_COMMAND:
            // BN_CLICKED is 0, which a menu command has in its high word too, so the control
            // looked up from lParam decides.
            if (HIWORD(wParam) == BN_CLICKED) {
                if (Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
                    control->Click();
                    return 0;
                }
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH brush = control->ColorFor(reinterpret_cast<HDC>(wParam))) {
                    return reinterpret_cast<LRESULT>(brush);
                }
            }
            break;
        case WM_ACTIVATE:
            // Returning here skips the default handling, which would put the focus on the form's
            // window itself and undo RestoreFocus.
            if (LOWORD(wParam) != WA_INACTIVE) {
                App().FormActivated(*this);
                RestoreFocus();
                return 0;
            }
            break;
        case WM_CLOSE:
            // The default handling would destroy the window, which is to be hidden and shown
            // again.
            Close();
            return 0;
        // A screen reader hears each form as a dialog, named by its caption or by the control
        // its layout names (the status window by its step text).
        case WM_GETOBJECT:
            // The object identifiers are negative 32-bit numbers, hence the cast before comparing.
            // A zero answer leaves the request to the default handling.
            if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
                if (const LRESULT answer = AnswerForClientObject(self, wParam, ROLE_SYSTEM_DIALOG))
                    return answer;
            }
            break;
        case kAccessibleTextMessage:
            if (wParam != kAccessibleName) return FALSE;
            *reinterpret_cast<std::wstring*>(lParam) = AccessibleName();
            return TRUE;
        // The colours the windows draw in follow the high-contrast setting and the system's
        // colours, which each paint reads anew.
        case WM_SYSCOLORCHANGE:
            RepaintAll();
            break;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETHIGHCONTRAST) RepaintAll();
            break;
        case kDpiChangedMessage:
            // The high word is the vertical DPI, equal to the horizontal: 144 on a monitor at 150
            // %.
            DpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            return App().SessionMessage(message, wParam);
        case WM_NCDESTROY:
            // Cleared however the window came to be destroyed, so that DestroyHandle does not
            // destroy it again.
            window_ = nullptr;
            break;
    }
    return DefWindowProcW(self, message, wParam, lParam);
}

std::wstring Form::AccessibleName() const {
    for (const Control* control : controls_)
        if (layout_.namedBy && control->Id() == layout_.namedBy) return control->AccessibleName();
    // Room for the terminating null, which the resize to the count copied drops again: a caption
    // of 5 letters takes a buffer of 6.
    std::wstring caption(GetWindowTextLengthW(window_) + 1, L'\0');
    caption.resize(GetWindowTextW(window_, &caption[0], static_cast<int>(caption.size())));
    return caption;
}

void Form::ControlTextChanged(const Control& control) {
    if (window_ && layout_.namedBy && control.Id() == layout_.namedBy) TellNameChanged(window_);
}

}  // namespace platform
