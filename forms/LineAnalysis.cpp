/*
 * Lays out one line of text with Uniscribe and answers width, caret and hit questions from that
 * single analysis, made in the constructor and freed in the destructor. Positions are offsets
 * within the line, and x counts from the line's left edge. An empty line, a failed analysis or a
 * missing Uniscribe leaves analysis_ null, which each method checks for.
 */
#include "forms/LineAnalysis.h"

#include <algorithm>

namespace platform {

LineAnalysis::LineAnalysis(HDC dc, const wchar_t* text, size_t length) {
    if (length == 0 || !script_.Loaded()) return;
    SCRIPT_STATE state = {};
    // An odd level makes the paragraph's base direction right to left.
    state.uBidiLevel = 1;
    const int count = static_cast<int>(length);
    if (FAILED(script_.analyse(dc, text, count, count * 3 / 2 + 16, -1,
                               SSA_GLYPHS | SSA_FALLBACK | SSA_RTL, 0, nullptr, &state, nullptr,
                               nullptr, nullptr, &analysis_))) {
        analysis_ = nullptr;
    }
}

LineAnalysis::~LineAnalysis() {
    if (analysis_) script_.free(&analysis_);
}

int LineAnalysis::Width() const {
    const SIZE* size = analysis_ ? script_.size(analysis_) : nullptr;
    return size ? size->cx : 0;
}

int LineAnalysis::CaretX(size_t position, size_t length) const {
    if (!analysis_ || length == 0) return 0;
    int x = 0;
    if (position < length) {
        script_.positionToX(analysis_, static_cast<int>(position), FALSE, &x);
    } else {
        script_.positionToX(analysis_, static_cast<int>(length - 1), TRUE, &x);
    }
    return x;
}

size_t LineAnalysis::PositionAt(int x, size_t length) const {
    if (!analysis_) return 0;
    int position = 0, trailing = 0;
    script_.xToPosition(analysis_, x, &position, &trailing);
    const int result = position + trailing;
    // Past the left edge lies the end of a right-to-left line, so a negative x gives length.
    if (result < 0) return x < 0 ? length : 0;
    return std::min(static_cast<size_t>(result), length);
}

void LineAnalysis::Draw(int x, int y, int selectionStart, int selectionEnd) const {
    if (analysis_) script_.out(analysis_, x, y, 0, nullptr, selectionStart, selectionEnd, FALSE);
}

}  // namespace platform
