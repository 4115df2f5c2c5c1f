#include "forms/Memo.h"

#include <usp10.h>

#include <algorithm>

#include "platform/Text1255.h"
#include "forms/Uniscribe.h"

namespace platform {

namespace {

const COLORREF kSilver = RGB(192, 192, 192);
constexpr int kMargin = 1;
const wchar_t kLineBreak[] = L"\r\n";

bool IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// One line laid out by Uniscribe as a right-to-left paragraph.
class LineAnalysis {
public:
    LineAnalysis(HDC dc, const wchar_t* text, size_t length) {
        if (length == 0 || !script_.Loaded()) return;
        SCRIPT_STATE state = {};
        state.uBidiLevel = 1;
        const int count = static_cast<int>(length);
        if (FAILED(script_.analyse(dc, text, count, count * 3 / 2 + 16, -1,
                                   SSA_GLYPHS | SSA_FALLBACK | SSA_RTL, 0, nullptr, &state, nullptr,
                                   nullptr, nullptr, &analysis_))) {
            analysis_ = nullptr;
        }
    }
    ~LineAnalysis() {
        if (analysis_) script_.free(&analysis_);
    }
    LineAnalysis(const LineAnalysis&) = delete;
    LineAnalysis& operator=(const LineAnalysis&) = delete;

    int Width() const {
        const SIZE* size = analysis_ ? script_.size(analysis_) : nullptr;
        return size ? size->cx : 0;
    }
    // The x of the caret before the character at position (or after the last one).
    int CaretX(size_t position, size_t length) const {
        if (!analysis_ || length == 0) return 0;
        int x = 0;
        if (position < length) {
            script_.positionToX(analysis_, static_cast<int>(position), FALSE, &x);
        } else {
            script_.positionToX(analysis_, static_cast<int>(length - 1), TRUE, &x);
        }
        return x;
    }
    size_t PositionAt(int x, size_t length) const {
        if (!analysis_) return 0;
        int position = 0, trailing = 0;
        script_.xToPosition(analysis_, x, &position, &trailing);
        const int result = position + trailing;
        if (result < 0) return x < 0 ? length : 0;
        return std::min(static_cast<size_t>(result), length);
    }
    void Draw(int x, int y, int selectionStart, int selectionEnd) const {
        if (analysis_)
            script_.out(analysis_, x, y, 0, nullptr, selectionStart, selectionEnd, FALSE);
    }

private:
    const Uniscribe& script_ = SystemUniscribe();
    SCRIPT_STRING_ANALYSIS analysis_ = nullptr;
};

int TextWidth(HDC dc, const wchar_t* text, size_t length) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
    return size.cx;
}

}  // namespace

Control::WindowKind Memo::Kind() const {
    return {L"TMemo", nullptr, 0, WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR};
}

void Memo::SetLines(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

void Memo::Layout() {
    lines_.clear();
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, font_);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    lineHeight_ = std::max<int>(1, metrics.tmHeight);
    RECT client;
    GetClientRect(Handle(), &client);
    const int width = client.right - 2 * kMargin;
    size_t start = 0;
    for (;;) {
        const size_t end = content_.find(kLineBreak, start);
        WrapParagraph(dc, start, end == std::wstring::npos ? content_.size() : end, width);
        if (end == std::wstring::npos) break;
        start = end + 2;
    }
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
}

// Breaks after the last blank that lets the line fit, or inside a word too long for a line;
// blanks at a break stay at the end of the line.
void Memo::WrapParagraph(HDC dc, size_t start, size_t end, int width) {
    do {
        size_t fit = end;
        if (TextWidth(dc, &content_[0] + start, end - start) > width) {
            fit = start;
            for (size_t i = start; i < end; ++i) {
                if (content_[i] != L' ' || (i + 1 < end && content_[i + 1] == L' ')) continue;
                if (TextWidth(dc, &content_[0] + start, i - start) > width) break;
                fit = i + 1;
            }
            if (fit == start) {
                fit = start + 1;
                while (fit < end && TextWidth(dc, &content_[0] + start, fit + 1 - start) <= width)
                    ++fit;
            }
        }
        lines_.push_back({start, fit - start});
        start = fit;
    } while (start < end);
}

int Memo::LineOf(size_t position) const {
    int line = 0;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        if (lines_[i].start <= position) line = i;
    }
    return line;
}

int Memo::LineLeft(HDC dc, const VisualLine& line) const {
    RECT client;
    GetClientRect(Handle(), &client);
    const LineAnalysis analysis(dc, content_.c_str() + line.start, line.length);
    return client.right - kMargin - analysis.Width();
}

int Memo::CaretX(HDC dc, size_t position) const {
    const VisualLine& line = lines_[LineOf(position)];
    const LineAnalysis analysis(dc, content_.c_str() + line.start, line.length);
    RECT client;
    GetClientRect(Handle(), &client);
    const int left = client.right - kMargin - analysis.Width();
    if (line.length == 0) return client.right - kMargin;
    return left + analysis.CaretX(position - line.start, line.length);
}

size_t Memo::PositionAt(HDC dc, int line, int x) const {
    const VisualLine& visual = lines_[line];
    const LineAnalysis analysis(dc, content_.c_str() + visual.start, visual.length);
    return visual.start + analysis.PositionAt(x - LineLeft(dc, visual), visual.length);
}

void Memo::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    HBRUSH silver = CreateSolidBrush(kSilver);
    FillRect(dc, &client, silver);
    DeleteObject(silver);
    HGDIOBJ previous = SelectObject(dc, font_);
    SetBkColor(dc, kSilver);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const size_t selectionStart = std::min(caret_, anchor_),
                 selectionEnd = std::max(caret_, anchor_);
    for (int i = topLine_; i < static_cast<int>(lines_.size()); ++i) {
        const int y = (i - topLine_) * lineHeight_;
        if (y >= client.bottom) break;
        const VisualLine& line = lines_[i];
        const LineAnalysis analysis(dc, content_.c_str() + line.start, line.length);
        const size_t from = std::clamp(selectionStart, line.start, line.start + line.length);
        const size_t to = std::clamp(selectionEnd, line.start, line.start + line.length);
        const bool selected = focused_ && from < to;
        analysis.Draw(client.right - kMargin - analysis.Width(), y,
                      selected ? static_cast<int>(from - line.start) : 0,
                      selected ? static_cast<int>(to - line.start) : 0);
    }
    SelectObject(dc, previous);
    EndPaint(Handle(), &paint);
}

void Memo::PlaceCaret() {
    if (!focused_) return;
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, font_);
    const int x = CaretX(dc, caret_);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    SetCaretPos(std::max(0, x - 1), (LineOf(caret_) - topLine_) * lineHeight_);
}

void Memo::ScrollToCaret() {
    RECT client;
    GetClientRect(Handle(), &client);
    const int visible = std::max(1, static_cast<int>(client.bottom / lineHeight_));
    const int line = LineOf(caret_);
    if (line < topLine_) topLine_ = line;
    if (line >= topLine_ + visible) topLine_ = line - visible + 1;
}

void Memo::Changed() {
    ScrollToCaret();
    InvalidateRect(Handle(), nullptr, TRUE);
    PlaceCaret();
}

void Memo::MoveCaret(size_t position, bool extend) {
    caret_ = position;
    if (!extend) anchor_ = position;
    Changed();
}

void Memo::Replace(const std::wstring& inserted) {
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
            HDC dc = GetDC(Handle());
            HGDIOBJ previous = SelectObject(dc, font_);
            const size_t position = PositionAt(dc, target, CaretX(dc, caret_));
            SelectObject(dc, previous);
            ReleaseDC(Handle(), dc);
            MoveCaret(position, extend);
            break;
        }
        case VK_DELETE:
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
        Replace(L"");
    } else if (c >= L' ') {
        Replace(std::wstring(1, c));
    }
}

void Memo::PlaceCaretAt(int x, int y) {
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
        case WM_NCCREATE: {
            const wchar_t* name = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpszName;
            content_ = name ? name : L"";
            break;
        }
        case WM_SETTEXT:
            content_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
            caret_ = anchor_ = 0;
            topLine_ = 0;
            Layout();
            Changed();
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(content_.size());
        case WM_GETTEXT: {
            if (wParam == 0) return 0;
            const size_t count = std::min(content_.size(), static_cast<size_t>(wParam - 1));
            auto* target = reinterpret_cast<wchar_t*>(lParam);
            content_.copy(target, count);
            target[count] = L'\0';
            return static_cast<LRESULT>(count);
        }
        case WM_SETFOCUS:
            focused_ = true;
            CreateCaret(Handle(), nullptr, 1, lineHeight_);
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
            PlaceCaretAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
            return 0;
    }
    return PaintedControl::Message(message, wParam, lParam);
}

}  // namespace platform
