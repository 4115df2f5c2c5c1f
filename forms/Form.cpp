// The form's window and its controls' windows: made when first needed, laid out from the table.
#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Dpi.h"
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

namespace {

// Letters of the windows' Hebrew texts and of their Latin ones, to measure a font's width by.
const wchar_t kWidthSample[] =
    L"\x5D0\x5D1\x5D2\x5D3\x5D4\x5D5\x5D6\x5D7\x5D8\x5D9\x5DB\x5DC\x5DE"
    L"\x5E0\x5E1\x5E2\x5E4\x5E6\x5E7\x5E8\x5E9\x5EA ENTER 1.7.8";

// The font's text height, and the width of the sample in it.
SIZE FontSize(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen, &metrics);
    SIZE sample = {0, 0};
    GetTextExtentPoint32W(screen, kWidthSample, sizeof kWidthSample / sizeof *kWidthSample - 1,
                          &sample);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return {sample.cx, metrics.tmHeight};
}

}  // namespace

void Form::CreateFont() {
    if (font_) DeleteObject(font_);
    font_ = CreateFontFor(layout_.font, dpi_);
    if (!layout_.scaleToFont) return;
    const SIZE now = FontSize(font_);
    textHeight_ = now.cy;
    // A font may grow wider than it grows tall (Wine's stand-in for MS Sans Serif does at 125
    // and 200 %): then the width sets the scale, or the lines laid out for the designed width
    // would no longer fit.
    HFONT designed = CreateFontFor(layout_.font, kDesignDpi);
    const SIZE atDesign = FontSize(designed);
    DeleteObject(designed);
    scaleNumerator_ = textHeight_;
    scaleDenominator_ = kDesignedTextHeight;
    if (atDesign.cx > 0 && now.cx * kDesignedTextHeight > textHeight_ * atDesign.cx) {
        scaleNumerator_ = now.cx;
        scaleDenominator_ = atDesign.cx;
    }
}

// A form that scales to its font does so by the font alone, which already follows the DPI.
int Form::Scaled(int designed) const {
    if (!layout_.scaleToFont || (scaleDenominator_ == kDesignedTextHeight &&
                                 textHeight_ == AtDpi(kDesignedTextHeight, dpi_)))
        return AtDpi(designed, dpi_);
    return MulDiv(designed, scaleNumerator_, scaleDenominator_);
}

HWND Form::Handle() {
    if (!window_ && !creating_) CreateHandle();
    return window_;
}

// The controls' windows are made while window_ is already set, by WM_NCCREATE.
void Form::CreateHandle() {
    creating_ = true;
    RegisterWindowClass();
    dpi_ = SystemDpi();
    CreateFont();
    RECT frame = {0, 0, Scaled(layout_.clientWidth), Scaled(layout_.clientHeight)};
    AdjustFrameForDpi(frame, kDialogStyle, kDialogExStyle, dpi_);
    CreateWindowExW(kDialogExStyle, layout_.className, FromWindows1255(layout_.caption).c_str(),
                    kDialogStyle, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                    App().Handle(), nullptr, App().Instance(), this);
    if (window_) CreateControls();
    creating_ = false;
    // Made on a monitor of another scale than the system's.
    if (window_ && WindowDpi(window_) != dpi_) {
        RECT now;
        GetWindowRect(window_, &now);
        DpiChanged(WindowDpi(window_), now);
    }
}

// On a monitor of another scale: where the system suggests, at the size the table gives at the
// new DPI (the completion dialog's follows its font, not the system's linear guess), then the
// fonts and every control laid out anew from the table.
void Form::DpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    CreateFont();
    const int width = Scaled(layout_.clientWidth), height = Scaled(layout_.clientHeight);
    RECT frame = {0, 0, width, height};
    AdjustFrameForDpi(frame, kDialogStyle, kDialogExStyle, dpi_);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame is drawn at another scale than the one asked about (Wine draws it at the
    // system's), the client area comes out otherwise: the difference goes to the frame.
    RECT client;
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height)
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + width - client.right,
                     frame.bottom - frame.top + height - client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    for (Control* control : controls_) control->LayOut();
    InvalidateRect(window_, nullptr, TRUE);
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
