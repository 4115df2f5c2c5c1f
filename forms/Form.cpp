// The form's window and its controls' windows: made when first needed, laid out from the table.
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Font.h"
#include "platform/Text1255.h"

namespace platform {

namespace {

constexpr int kDesignedTextHeight = 13;

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
// Right to left reading and alignment, but never a mirrored layout.
constexpr DWORD kDialogExStyle =
    WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR;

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

}  // namespace platform
