#include "forms/Label.h"

#include <algorithm>
#include <vector>

#include <oleacc.h>

#include "forms/Accessible.h"
#include "forms/Font.h"
#include "forms/HighContrast.h"
#include "forms/MiddleShortened.h"

namespace platform {

namespace {

constexpr UINT kDrawFlags = DT_RTLREADING | DT_RIGHT | DT_EXPANDTABS;
// A text too long for the room the label has ends in "..." (on its left, where a right-to-left
// text ends); the label's text stays whole, for a screen reader. The system draws no ellipsis
// where tabs are expanded.
constexpr UINT kCutDrawFlags = (kDrawFlags & ~DT_EXPANDTABS) | DT_END_ELLIPSIS;
// The count's part of a path line, read right to left.
constexpr UINT kHeadDrawFlags = DT_RTLREADING | DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;
// A path reads left to right in any window.
constexpr UINT kPathDrawFlags = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX;
// Between a path line's parts, and between a label that sizes itself and a control before it.
constexpr int kGap = 4;
// How often at most a reader hears of a label that changes many times a second.
constexpr DWORD kOftenChangedToldEveryMs = 3000;

std::wstring WindowText(HWND window) {
    std::vector<wchar_t> text(GetWindowTextLengthW(window) + 1);
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

SIZE TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT needed = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, flags | DT_CALCRECT);
    return {needed.right - needed.left, needed.bottom - needed.top};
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

// Drawn off screen and put up in one step, so that no moment shows the label half drawn.
void Label::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    PaintFormBackground(memory);
    HGDIOBJ previousFont = SelectObject(memory, LabelFont());
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, TextColor());
    const std::wstring text = WindowText(Handle());
    if (Settings() & kPathText) {
        DrawPathLine(memory, client, text);
    } else {
        const bool cut = TextSize(memory, text, kDrawFlags).cx > client.right;
        DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &client,
                  cut ? kCutDrawFlags : kDrawFlags);
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(Handle(), &paint);
}

// The part before a tab, read right to left, in full at the right; the rest a path, left to
// right, in the room left of it, shortened in its middle.
void Label::DrawPathLine(HDC dc, RECT room, const std::wstring& text) const {
    const size_t split = text.find(L'\t');
    if (split != std::wstring::npos) {
        const std::wstring head = text.substr(0, split);
        DrawTextW(dc, head.c_str(), static_cast<int>(head.size()), &room, kHeadDrawFlags);
        room.right -= TextSize(dc, head, kHeadDrawFlags).cx + Owner().Scaled(kGap);
    }
    const std::wstring path =
        MiddleShortened(split == std::wstring::npos ? text : text.substr(split + 1),
                        room.right - room.left, [dc](const wchar_t* piece, int length) {
                            SIZE size = {0, 0};
                            if (length > 0) GetTextExtentPoint32W(dc, piece, length, &size);
                            return static_cast<int>(size.cx);
                        });
    DrawTextW(dc, path.c_str(), static_cast<int>(path.size()), &room, kPathDrawFlags);
}

// The leftmost the label's left edge may go: short of every control before it in its form's
// table that lies left of it and beside it (the status window's logos).
int Label::LeftLimit(int top, int bottom) const {
    const RECT bounds = Bounds();
    int limit = 0;
    for (Control* control : Owner().Controls()) {
        if (control == this) break;
        const RECT other = control->Bounds();
        if (other.right <= bounds.right && other.top < bottom && other.bottom > top)
            limit = std::max<int>(limit, other.right + Owner().Scaled(kGap));
    }
    return limit;
}

// Keeps the right edge where it is, growing or shrinking to the left, as far as its room goes.
void Label::SizeToText() {
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, LabelFont());
    const SIZE needed = TextSize(dc, WindowText(Handle()), kDrawFlags);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);

    const RECT bounds = Bounds();
    const int left =
        std::max<int>(bounds.right - needed.cx, LeftLimit(bounds.top, bounds.top + needed.cy));
    SetWindowPos(Handle(), nullptr, left, bounds.top, bounds.right - left, needed.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, TRUE);
}

long Label::AccessibleRole() const { return ROLE_SYSTEM_STATICTEXT; }

// A reader hears of the new text; of a label that changes many times a second, only every few
// seconds, and not of its going.
void Label::TellTextChanged() {
    Owner().ControlTextChanged(*this);
    if (Settings() & kOftenChanged) {
        const DWORD now = GetTickCount();
        if (GetWindowTextLengthW(Handle()) == 0 ||
            (told_ && now - lastTold_ < kOftenChangedToldEveryMs))
            return;
        told_ = true;
        lastTold_ = now;
    }
    TellNameChanged(Handle());
}

LRESULT Label::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(LabelFont());
        case WM_SETTEXT: {
            const LRESULT result = Default(message, wParam, lParam);
            if (Settings() & kAutoSize) SizeToText();
            InvalidateRect(Handle(), nullptr, TRUE);
            TellTextChanged();
            return result;
        }
    }
    return PaintedControl::Message(message, wParam, lParam);
}

}  // namespace platform
