#include "forms/Label.h"

#include <vector>

#include "forms/Font.h"
#include "forms/HighContrast.h"

namespace platform {

namespace {

constexpr UINT kDrawFlags = DT_RTLREADING | DT_RIGHT | DT_EXPANDTABS;
// A path reads left to right in any window; its middle gives way to "...", so its drive and
// the folder it ends in stay.
constexpr UINT kPathDrawFlags = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS;

std::wstring WindowText(HWND window) {
    std::vector<wchar_t> text(GetWindowTextLengthW(window) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

}  // namespace

Label::~Label() {
    if (ownFont_) DeleteObject(ownFont_);
}

Control::WindowKind Label::Kind() const { return {L"TLabel", nullptr, 0, 0}; }

void Label::CreateOwnFont() {
    if (!(Settings() & kOwnFont)) return;
    if (ownFont_) DeleteObject(ownFont_);
    ownFont_ = CreateFontFor(Layout().font, Owner().Dpi());
}

void Label::LayOut() {
    CreateOwnFont();
    Control::LayOut();
    if (Settings() & kAutoSize) SizeToText();
}

void Label::Created() {
    CreateOwnFont();
    // The layout's size is the text's on the machine it was designed on; fonts differ, and a
    // label too narrow for its text would clip its start.
    if (Settings() & kAutoSize) SizeToText();
}

HFONT Label::LabelFont() const { return ownFont_ ? ownFont_ : Font(); }

// Every label stands on its form's button face.
COLORREF Label::TextColor() const {
    if (HighContrastOn()) return GetSysColor(COLOR_BTNTEXT);
    return ColorOf((Settings() & kOwnFont) ? Layout().font.color : Owner().Layout().font.color);
}

void Label::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    PaintFormBackground(dc);
    RECT client;
    GetClientRect(Handle(), &client);
    HGDIOBJ previous = SelectObject(dc, LabelFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColor());
    const std::wstring text = WindowText(Handle());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
              (Settings() & kPathText) ? kPathDrawFlags : kDrawFlags);
    SelectObject(dc, previous);
    EndPaint(Handle(), &paint);
}

// Keeps the right edge where it is, growing or shrinking to the left.
void Label::SizeToText() {
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, LabelFont());
    const std::wstring text = WindowText(Handle());
    RECT needed = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, kDrawFlags | DT_CALCRECT);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);

    const RECT bounds = Bounds();
    const int width = needed.right - needed.left;
    SetWindowPos(Handle(), nullptr, bounds.right - width, bounds.top, width,
                 needed.bottom - needed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, TRUE);
}

LRESULT Label::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(LabelFont());
        case WM_SETTEXT: {
            const LRESULT result = Default(message, wParam, lParam);
            if (Settings() & kAutoSize) SizeToText();
            InvalidateRect(Handle(), nullptr, TRUE);
            return result;
        }
    }
    return PaintedControl::Message(message, wParam, lParam);
}

}  // namespace platform
