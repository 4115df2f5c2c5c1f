#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstddef>

#include "forms/Uniscribe.h"

namespace platform {

// One line of text laid out by Uniscribe as a right-to-left paragraph: its width, the caret's
// x before each character, the character at an x, and the line drawn. Without Uniscribe the
// line is empty: width 0, nothing drawn.
class LineAnalysis {
public:
    LineAnalysis(HDC dc, const wchar_t* text, size_t length);
    ~LineAnalysis();
    LineAnalysis(const LineAnalysis&) = delete;
    LineAnalysis& operator=(const LineAnalysis&) = delete;

    int Width() const;
    // The x of the caret before the character at position (or after the last one).
    int CaretX(size_t position, size_t length) const;
    size_t PositionAt(int x, size_t length) const;
    void Draw(int x, int y, int selectionStart, int selectionEnd) const;

private:
    const Uniscribe& script_ = SystemUniscribe();
    SCRIPT_STRING_ANALYSIS analysis_ = nullptr;
};

}  // namespace platform
