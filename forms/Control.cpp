/*
 * Ties a C++ object to each child window of a form. Create registers a window class whose
 * procedure is WindowProc and makes the window from the control's layout row; WM_NCCREATE then
 * links window and object. From there messages go to the virtual Message, and what it does not
 * answer goes on to the base procedure through Default. The link ends at WM_NCDESTROY, though the
 * object may live on. LayOut and Bounds need Create to have run, while text set earlier is kept
 * for it.
 */
#include "forms/Control.h"

#include "forms/Accessible.h"
#include "forms/Application.h"
#include "platform/Text1255.h"

namespace platform {

// Register gets the object while only its Control part is built: the host can keep the reference,
// but a derived class's overrides do not answer yet.
Control::Control(ControlHost& owner, int id) : owner_(owner), id_(id) { owner.Register(*this); }

// The base procedure is looked up each time rather than kept: the system hands out the same one.
WNDPROC Control::RegisterClassOf(const WindowKind& kind) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (kind.systemClass) {
        GetClassInfoExW(nullptr, kind.systemClass, &windowClass);
    } else {
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    // Read before WindowProc takes its place below; Default would otherwise call WindowProc again
    // without end.
    const WNDPROC base = windowClass.lpfnWndProc;
    WNDCLASSEXW registered = {};
    registered.cbSize = sizeof registered;
    if (GetClassInfoExW(App().Instance(), kind.className, &registered)) return base;

    windowClass.style &= ~CS_GLOBALCLASS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = App().Instance();
    windowClass.lpszClassName = kind.className;
    RegisterClassExW(&windowClass);
    return base;
}

void Control::Create(const ControlLayout& layout) {
    layout_ = &layout;
    const WindowKind kind = Kind();
    baseProc_ = RegisterClassOf(kind);
    // Text set before the window was made wins over the row's; an image does not take its row's
    // text.
    if (text_.empty() && layout.kind != ControlKind::Image) text_ = FromWindows1255(layout.text);
    DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
    if (IsTabStop()) style |= WS_TABSTOP;
    // WM_NCCREATE receives this pointer and sets window_ during the call, so the returned handle
    // is not needed. baseProc_ must be set by now, as messages already arrive while the window is
    // being made.
    CreateWindowExW(
        kind.exStyle, kind.className, text_.c_str(), style, owner_.Scaled(layout.bounds.left),
        owner_.Scaled(layout.bounds.top), owner_.Scaled(layout.bounds.width),
        owner_.Scaled(layout.bounds.height), owner_.ExistingHandle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.id)), App().Instance(), this);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    Created();
}

void Control::LayOut() {
    const auto& bounds = layout_->bounds;
    SetWindowPos(window_, nullptr, owner_.Scaled(bounds.left), owner_.Scaled(bounds.top),
                 owner_.Scaled(bounds.width), owner_.Scaled(bounds.height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
}

HFONT Control::Font() const { return owner_.Font(); }

RECT Control::Bounds() const {
    RECT bounds;
    GetWindowRect(window_, &bounds);
    // The rectangle is converted as two points: with the form's client area starting at (100, 200)
    // on screen, a corner at (110, 220) becomes (10, 20).
    MapWindowPoints(nullptr, owner_.ExistingHandle(), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

bool Control::CanFocus() const {
    return window_ && IsWindowVisible(window_) && IsWindowEnabled(window_);
}

void Control::SetFocus() { owner_.FocusControl(*this); }

void Control::SetText(std::string_view text) { SetWideText(FromWindows1255(text)); }

void Control::SetWideText(const std::wstring& text) {
    text_ = text;
    if (window_) SetWindowTextW(window_, text_.c_str());
}

void Control::Repaint() {
    if (window_) RedrawNow(window_, RDW_INVALIDATE | RDW_UPDATENOW);
}

void RedrawNow(HWND window, UINT flags) {
    RedrawWindow(window, nullptr, nullptr, flags);
    // GDI may hold drawing calls back in a batch; this sends them out.
    GdiFlush();
    // Wine puts what was painted on screen when the thread looks at its queue (at most every
    // 50 ms otherwise); look once, for a message that never comes, and take nothing.
    MSG none;
    PeekMessageW(&none, window, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE | PM_NOYIELD);
}

void Control::Click() {
    // Set before the handler runs, so a result the handler sets comes later and stands. A row's 0
    // leaves the form's result alone.
    if (layout_ && layout_->modalResult != 0) owner_.SetModalResult(layout_->modalResult);
    if (OnClick) App().RunHandler(OnClick);
}

void Control::PaintFormBackground(HDC dc) const {
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Control::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    // CallWindowProcW is needed because a procedure read from a class may be a special handle
    // instead of a plain address.
    return CallWindowProcW(baseProc_, window_, message, wParam, lParam);
}

std::wstring Control::AccessibleName() const {
    // One character more for the closing null, which the resize then cuts off.
    std::wstring text(GetWindowTextLengthW(window_) + 1, L'\0');
    text.resize(GetWindowTextW(window_, &text[0], static_cast<int>(text.size())));
    return text;
}

LRESULT Control::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFOCUS:
            // Only notifies the host; the base procedure still gets the message below.
            owner_.ControlFocused(*this);
            break;
        case WM_GETOBJECT:
            // Compared as 32 bits, since OBJID_CLIENT is negative and lParam may arrive without
            // its sign extended. A zero answer falls through to the system's object.
            if (NamesItself() && static_cast<LONG>(lParam) == OBJID_CLIENT) {
                if (const LRESULT answer = AnswerForClientObject(window_, wParam, AccessibleRole()))
                    return answer;
            }
            break;
        case kAccessibleTextMessage: {
            // lParam is a plain pointer to the caller's string, so the sender must be in this
            // process.
            auto& text = *reinterpret_cast<std::wstring*>(lParam);
            if (wParam == kAccessibleValue) return AccessibleValue(text);
            text = AccessibleName();
            return TRUE;
        }
    }
    return Default(message, wParam, lParam);
}

LRESULT CALLBACK Control::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* control =
            static_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        control->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Before WM_NCCREATE and after the link is cut there is no object to ask.
    if (!control) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The base procedure still needs window_ for its last message, so it is cleared only
        // afterwards.
        const LRESULT result = control->Default(message, wParam, lParam);
        control->window_ = nullptr;
        return result;
    }
    // An exception must not travel through the system's code that called this procedure.
    try {
        return control->Message(message, wParam, lParam);
    } catch (const std::exception& error) {
        App().ShowException(error);
        return 0;
    }
}

LRESULT PaintedControl::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            // Paint() must validate the window itself, as BeginPaint does: the base procedure
            // never sees this message, and an area left invalid brings WM_PAINT back endlessly.
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // Paint() covers it all
    }
    return Control::Message(message, wParam, lParam);
}

}  // namespace platform
