#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Font.h"
#include "platform/Text1255.h"

namespace platform {

namespace {

constexpr int kDesignedTextHeight = 13;
constexpr int kCancelResult = 2;

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
// Right to left reading and alignment, but never a mirrored layout.
constexpr DWORD kDialogExStyle =
    WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;

int CentredOrigin(int available, int size) {
    const int origin = (available - size) / 2;
    return origin < 0 ? 0 : origin;
}

bool KeyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

Form::Form(const FormLayout& layout) : layout_(layout) {}

Form::~Form() {
    DestroyHandle();
    if (font_) DeleteObject(font_);
}

void Form::DestroyHandle() {
    if (window_) DestroyWindow(window_);
}

void Form::Register(Control& control) { registered_.push_back(&control); }

void Form::RegisterWindowClass() const {
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(App().Instance(), layout_.className, &existing)) return;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = App().Instance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = layout_.className;
    RegisterClassExW(&windowClass);
}

void Form::CreateFont() {
    font_ = CreateFontFor(layout_.font);
    if (!layout_.scaleToFont) return;
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font_);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    textHeight_ = metrics.tmHeight;
}

int Form::Scaled(int designed) const {
    if (!layout_.scaleToFont || textHeight_ == kDesignedTextHeight) return designed;
    return MulDiv(designed, textHeight_, kDesignedTextHeight);
}

HWND Form::Handle() {
    if (!window_ && !creating_) CreateHandle();
    return window_;
}

// The controls' windows are made while window_ is already set, by WM_NCCREATE.
void Form::CreateHandle() {
    creating_ = true;
    RegisterWindowClass();
    CreateFont();
    RECT frame = {0, 0, Scaled(layout_.clientWidth), Scaled(layout_.clientHeight)};
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
    CreateWindowExW(kDialogExStyle, layout_.className, FromWindows1255(layout_.caption).c_str(),
                    kDialogStyle, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                    App().Handle(), nullptr, App().Instance(), this);
    if (window_) CreateControls();
    creating_ = false;
}

void Form::CreateControls() {
    for (int row = 0; row < layout_.controlCount; ++row) {
        const ControlLayout& entry = layout_.controls[row];
        for (Control* control : registered_) {
            if (control->Id() != entry.id) continue;
            control->Create(entry);
            controls_.push_back(control);
        }
    }
    ShowDefaultFrames(nullptr);
}

void Form::PlaceAtFirstShow() {
    if (placed_) return;
    placed_ = true;
    RECT frame;
    GetWindowRect(window_, &frame);
    const bool desktop = layout_.position == FormPosition::DesktopCenter;
    // The desktop spans every monitor and may begin left of or above the main one.
    const int left = desktop ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
    const int top = desktop ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
    const int width = GetSystemMetrics(desktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    const int height = GetSystemMetrics(desktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    SetWindowPos(window_, nullptr, left + CentredOrigin(width, frame.right - frame.left),
                 top + CentredOrigin(height, frame.bottom - frame.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show() {
    if (!Handle()) return;
    PlaceAtFirstShow();
    if (!IsWindowVisible(window_) && OnShow) App().RunHandler(OnShow);
    ShowWindow(window_, SW_SHOWNORMAL);
    BringToFront();
}

void Form::BringToFront() {
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(window_);
}

void Form::Hide() {
    if (!window_) return;
    const bool wasActive = GetActiveWindow() == window_;
    ShowWindow(window_, SW_HIDE);
    if (wasActive) App().ActivateTopForm();
}

// A window not made yet has nothing on screen to repaint.
void Form::Repaint() {
    if (!window_) return;
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    GdiFlush();
    // Wine puts what was painted on screen when the thread looks at its queue (at most every
    // 50 ms otherwise); look once, for a message that never comes, and take nothing.
    MSG none;
    PeekMessageW(&none, window_, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE | PM_NOYIELD);
}

void Form::Closed() {
    if (OnClose) App().RunHandler(OnClose);
}

void Form::Close() {
    if (modal_) {
        modalResult_ = kCancelResult;
        return;
    }
    Closed();
    if (App().MainForm() == this) {
        App().Terminate();
    } else {
        Hide();
    }
}

int Form::ShowModal() {
    const HWND previouslyActive = GetActiveWindow();
    const std::vector<HWND> disabled = App().DisableFormsExcept(this);
    modal_ = true;
    modalResult_ = 0;
    Show();
    if (!window_) modalResult_ = kCancelResult;
    while (modalResult_ == 0) {
        if (!App().ProcessMessage()) {
            PostQuitMessage(0);  // leave it for the outer loop too
            modalResult_ = kCancelResult;
        }
    }
    Closed();
    Application::EnableWindows(disabled);
    modal_ = false;
    ShowWindow(window_, SW_HIDE);
    if (previouslyActive && previouslyActive != window_ && IsWindowVisible(previouslyActive) &&
        IsWindowEnabled(previouslyActive)) {
        SetActiveWindow(previouslyActive);
    } else {
        App().ActivateTopForm();
    }
    return modalResult_;
}

void Form::FocusControl(Control& control) {
    activeControl_ = &control;
    if (window_ && GetActiveWindow() == window_ && IsWindowVisible(window_))
        SetFocus(control.Handle());
}

void Form::ControlFocused(Control& control) {
    activeControl_ = &control;
    ShowDefaultFrames(&control);
}

void Form::RestoreFocus() {
    Control* target = activeControl_;
    if (!target || !target->CanFocus()) {
        target = nullptr;
        for (Control* control : controls_) {
            if (control->IsTabStop() && control->CanFocus()) {
                target = control;
                break;
            }
        }
    }
    SetFocus(target ? target->Handle() : window_);
}

void Form::SelectNext(Control* current, bool forward) {
    std::vector<Control*> stops;
    for (Control* control : controls_) {
        if (control->IsTabStop() && control->CanFocus()) stops.push_back(control);
    }
    if (stops.empty()) return;
    const int count = static_cast<int>(stops.size());
    int index = forward ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (stops[i] == current) index = i;
    }
    index = (index + (forward ? 1 : count - 1)) % count;
    SetFocus(stops[index]->Handle());
}

// The focused button shows the default frame; when no button has the focus, the default one.
void Form::ShowDefaultFrames(const Control* focused) {
    const bool buttonFocused = focused && focused->IsButton();
    for (Control* control : controls_) {
        if (!control->IsButton()) continue;
        const bool framed =
            buttonFocused ? control == focused : (control->Settings() & kDefaultButton) != 0;
        control->ShowAsDefault(framed);
    }
}

Control* Form::ControlOf(HWND window) const {
    for (Control* control : controls_) {
        if (control->Handle() == window) return control;
    }
    return nullptr;
}

Control* Form::ButtonWith(unsigned setting) const {
    for (Control* control : controls_) {
        if ((control->Settings() & setting) && control->CanFocus()) return control;
    }
    return nullptr;
}

bool Form::HandleDialogKey(HWND focusedWindow, UINT key) {
    Control* focused = ControlOf(focusedWindow);
    switch (key) {
        case VK_TAB:
            if (KeyIsDown(VK_CONTROL) || KeyIsDown(VK_MENU)) return false;
            SelectNext(focused, !KeyIsDown(VK_SHIFT));
            return true;
        case VK_RETURN:
            if (focused && focused->WantsReturn()) return false;
            if (focused && focused->IsButton()) {
                focused->Click();
                return true;
            }
            if (Control* button = ButtonWith(kDefaultButton)) {
                button->Click();
                return true;
            }
            return false;
        case VK_ESCAPE:
            if (focused && focused->WantsReturn()) return true;  // a memo ignores Escape
            if (Control* button = ButtonWith(kCancelButton)) {
                button->Click();
                return true;
            }
            return false;
    }
    return false;
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    try {
        return form->Message(message, wParam, lParam);
    } catch (const std::exception& error) {
        App().ShowException(error);
        return 0;
    }
}

LRESULT Form::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = window_;
    switch (message) {
        case WM_COMMAND:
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
            if (LOWORD(wParam) != WA_INACTIVE) {
                App().FormActivated(*this);
                RestoreFocus();
                return 0;
            }
            break;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
            return App().SessionMessage(message, wParam);
        case WM_NCDESTROY:
            window_ = nullptr;
            break;
    }
    return DefWindowProcW(self, message, wParam, lParam);
}

}  // namespace platform
