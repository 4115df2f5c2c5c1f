// The memo as a window: its text, its font, its focus and the messages that reach it.
#include "forms/Memo.h"

#include <algorithm>

#include "forms/Dpi.h"

namespace platform {

Control::WindowKind Memo::Kind() const {
    return {L"TMemo", nullptr, 0, WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR};
}

void Memo::SetLines(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Breaks go between lines only: "a" and "b" give "a\r\nb", with no empty line at the end.
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

LRESULT Memo::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETFONT:
            font_ = reinterpret_cast<HFONT>(wParam);
            Layout();
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(font_);
        case WM_SIZE:
            Layout();
            return 0;
        // The text given at creation is only stored here; a later WM_SIZE or WM_SETFONT lays it
        // out. The message still goes on to the base class.
        case WM_NCCREATE: {
            const wchar_t* name = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpszName;
            content_ = name ? name : L"";
            break;
        }
        case WM_SETTEXT:
            content_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            // Old offsets may lie beyond the new text, so they go back to 0 before Layout and
            // Changed use them. Layout comes first because Changed looks the caret up in lines_.
            caret_ = anchor_ = 0;
            topLine_ = 0;
            Layout();
            Changed();
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(content_.size());
        case WM_GETTEXT: {
            if (wParam == 0) return 0;
            // wParam counts the terminator too: a buffer of 5 takes at most 4 characters. The
            // check for 0 above keeps wParam - 1 from wrapping round.
            const size_t count = std::min(content_.size(), static_cast<size_t>(wParam - 1));
            auto* target = reinterpret_cast<wchar_t*>(lParam);
            content_.copy(target, count);
            target[count] = L'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_SETFOCUS:
            focused_ = true;
            // Windows has one caret per message queue, so it is made on gaining focus and
            // destroyed on losing it. A new caret is hidden until ShowCaret.
            CreateCaret(Handle(), nullptr, AtDpi(1, Owner().Dpi()), lineHeight_);
            PlaceCaret();
            ShowCaret(Handle());
            InvalidateRect(Handle(), nullptr, TRUE);
            break;
        case WM_KILLFOCUS:
            focused_ = false;
            DestroyCaret();
            InvalidateRect(Handle(), nullptr, TRUE);
            break;
        case WM_KEYDOWN:
            KeyDown(wParam);
            return 0;
        case WM_CHAR:
            Character(static_cast<wchar_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            // The casts to short keep the sign of coordinates left of or above the client area.
            PlaceCaretAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
    }
    return PaintedControl::Message(message, wParam, lParam);
}

}  // namespace platform
