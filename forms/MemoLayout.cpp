// Where the memo's text goes: its lines, wrapped to the width, and the caret's place in them.
#include <algorithm>

#include "forms/LineAnalysis.h"
#include "forms/Memo.h"

namespace platform {

namespace {

int TextWidth(HDC dc, const wchar_t* text, size_t length) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
    return size.cx;
}

}  // namespace

// Rebuilds lines_ from content_, so it must run after each change of text, font or width.
// "ab\r\n\r\ncd" gives paragraphs at 0, 4 and 6, the middle one empty; empty text still gives one
// line.
void Memo::Layout() {
    lines_.clear();
    HDC dc = GetDC(Handle());
    HGDIOBJ previous = SelectObject(dc, font_);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    // At least 1, because ScrollToCaret and PlaceCaretAt divide by it.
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
    // The body runs once even when start equals end, so an empty paragraph gets a line for the
    // caret to stand on.
    do {
        size_t fit = end;
        if (TextWidth(dc, &content_[0] + start, end - start) > width) {
            fit = start;
            for (size_t i = start; i < end; ++i) {
                // Only the last blank of a run is a place to break, so the next line never starts
                // with the rest of the run.
                if (content_[i] != L' ' || (i + 1 < end && content_[i + 1] == L' ')) continue;
                // The blank at i is not measured, so it may hang over the edge without pushing its
                // word down.
                if (TextWidth(dc, &content_[0] + start, i - start) > width) break;
                fit = i + 1;
            }
            if (fit == start) {
                // Taking at least one character keeps the loop moving even when the width is too
                // small for any. With characters 10 wide and a width of 50, a line takes 5.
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
    // Right-aligned: a client width of 200 and a text 80 wide give 200 - 1 - 80 = 119.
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
    // LineLeft turns the window's x into one within the line, and visual.start turns the answer
    // back into an offset in content_.
    return visual.start + analysis.PositionAt(x - LineLeft(dc, visual), visual.length);
}

void Memo::ScrollToCaret() {
    RECT client;
    GetClientRect(Handle(), &client);
    const int visible = std::max(1, static_cast<int>(client.bottom / lineHeight_));
    const int line = LineOf(caret_);
    if (line < topLine_) topLine_ = line;
    if (line >= topLine_ + visible) topLine_ = line - visible + 1;
}

}  // namespace platform
