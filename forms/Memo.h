#pragma once
#include <vector>

#include "forms/Control.h"

namespace platform {

// A multi-line text box that our layer lays out and paints itself: Wine's edit control lays
// every line out left to right whatever the window's reading order, and this memo's lines
// are Hebrew. Each line is a right-to-left paragraph, right-aligned, wrapped at word breaks;
// no border, silver, flat, no scroll bars. It edits: typing, Enter for a new line, Backspace,
// Delete, the arrow keys, Home and End, Shift to select, a click to place the caret. Escape
// does nothing in it and Tab leaves it (its form sees to both).
class Memo : public PaintedControl {
public:
    using PaintedControl::PaintedControl;

    // Lines of Windows-1255 text, joined with line breaks.
    void SetLines(const char* const* lines, int count);

    bool WantsReturn() const override { return true; }

protected:
    WindowKind Kind() const override;
    void Paint() override;
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static constexpr int kMargin = 1;
    static constexpr wchar_t kLineBreak[] = L"\r\n";

    struct VisualLine {
        size_t start;
        size_t length;
    };

    void Layout();
    void WrapParagraph(HDC dc, size_t start, size_t end, int width);
    int LineOf(size_t position) const;
    int LineLeft(HDC dc, const VisualLine& line) const;
    int CaretX(HDC dc, size_t position) const;
    size_t PositionAt(HDC dc, int line, int x) const;
    void PlaceCaret();
    void ScrollToCaret();
    void Changed();
    void MoveCaret(size_t position, bool extend);
    void Replace(const std::wstring& inserted);
    size_t Next(size_t position) const;
    size_t Previous(size_t position) const;
    void KeyDown(WPARAM key);
    void Character(wchar_t c);
    void PlaceCaretAt(int x, int y);

    std::wstring content_;
    std::vector<VisualLine> lines_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
    int topLine_ = 0;
    int lineHeight_ = 13;
    HFONT font_ = nullptr;
    bool focused_ = false;
};

}  // namespace platform
