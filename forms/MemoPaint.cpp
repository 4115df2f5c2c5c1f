// The memo on screen: its lines, right-aligned, the selection and the caret.
#include <algorithm>

#include "forms/HighContrast.h"
#include "forms/LineAnalysis.h"
#include "forms/Memo.h"

namespace platform {

namespace {

const COLORREF kSilver = RGB(192, 192, 192);

}  // namespace

void Memo::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Handle(), &paint);
    RECT client;
    GetClientRect(Handle(), &client);
    // Its silver stays only while the user has not asked for high contrast: the window text's
    // colour, which the text takes, need not stand out on silver.
    const COLORREF background = HighContrastOn() ? GetSysColor(COLOR_WINDOW) : kSilver;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ previous = SelectObject(dc, font_);
    SetBkColor(dc, background);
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
    // A context from GetDC starts with the system's default font, so CaretX would measure wrongly
    // without this.
    HGDIOBJ previous = SelectObject(dc, font_);
    const int x = CaretX(dc, caret_);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    SetCaretPos(std::max(0, x - 1), (LineOf(caret_) - topLine_) * lineHeight_);
}

}  // namespace platform
