// What the keys and the mouse do to the memo's text and caret.
#include <algorithm>

#include "forms/Memo.h"

namespace platform {

namespace {

// The high bit tells whether the key is down; the low bit is only its toggle state.
bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

// Scrolling comes first because it may change topLine_, on which the caret's place on screen
// depends. lines_ must already match content_.
void Memo::Changed() {
    ScrollToCaret();
    InvalidateRect(Handle(), nullptr, TRUE);
    PlaceCaret();
}

// Without extend the anchor follows the caret and the selection vanishes; with it the anchor
// stays, and the selection runs between the two in either order.
void Memo::MoveCaret(size_t position, bool extend) {
    caret_ = position;
    if (!extend) anchor_ = position;
    Changed();
}

void Memo::Replace(const std::wstring& inserted) {
    // The caret may lie before or after the anchor. With caret 2 and anchor 5, inserting one
    // character replaces offsets 2 to 4 and leaves both at 3.
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    content_.replace(from, to - from, inserted);
    caret_ = anchor_ = from + inserted.size();
    Layout();
    Changed();
}

// A line break counts as one step for the caret.
size_t Memo::Next(size_t position) const {
    if (position >= content_.size()) return content_.size();
    return content_.compare(position, 2, kLineBreak) == 0 ? position + 2 : position + 1;
}

size_t Memo::Previous(size_t position) const {
    if (position == 0) return 0;
    // In "a\r\nb" this steps from 3 to 1, over the whole break. Testing position >= 2 first keeps
    // the unsigned subtraction from wrapping.
    return position >= 2 && content_.compare(position - 2, 2, kLineBreak) == 0 ? position - 2
                                                                               : position - 1;
}

void Memo::KeyDown(WPARAM key) {
    const bool extend = IsShiftDown();
    const int line = LineOf(caret_);
    switch (key) {
        case VK_LEFT:  // right to left: the next character lies to the left
            MoveCaret(Next(caret_), extend);
            break;
        case VK_RIGHT:
            MoveCaret(Previous(caret_), extend);
            break;
        case VK_HOME:
            MoveCaret(lines_[line].start, extend);
            break;
        case VK_END:
            MoveCaret(lines_[line].start + lines_[line].length, extend);
            break;
        case VK_UP:
        case VK_DOWN: {
            const int target = line + (key == VK_UP ? -1 : 1);
            if (target < 0 || target >= static_cast<int>(lines_.size())) break;
            // A fresh DC has the system's default font, so the memo's own must be selected before
            // x is measured.
            HDC dc = GetDC(Handle());
            HGDIOBJ previous = SelectObject(dc, font_);
            const size_t position = PositionAt(dc, target, CaretX(dc, caret_));
            SelectObject(dc, previous);
            ReleaseDC(Handle(), dc);
            MoveCaret(position, extend);
            break;
        }
        case VK_DELETE:
            // With nothing selected, moving only the caret makes a selection of the next
            // character, which Replace then removes. At the end of the text it stays empty.
            if (caret_ == anchor_) caret_ = Next(caret_);
            Replace(L"");
            break;
    }
}

void Memo::Character(wchar_t c) {
    if (c == L'\r') {
        Replace(kLineBreak);
    } else if (c == L'\b') {
        if (caret_ == anchor_) caret_ = Previous(caret_);
        // Other control characters, such as Escape, match no branch and are dropped.
        Replace(L"");
    } else if (c >= L' ') {
        Replace(std::wstring(1, c));
    }
}

void Memo::PlaceCaretAt(int x, int y) {
    // Taking the focus first creates the caret that MoveCaret then places.
    SetFocus();
    if (lines_.empty()) return;
    const int line = std::clamp(topLine_ + y / lineHeight_, 0, static_cast<int>(lines_.size()) - 1);
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, font_);
    const size_t position = PositionAt(dc, line, x);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    MoveCaret(position, IsShiftDown());
}

}  // namespace platform
