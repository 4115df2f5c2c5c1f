/*
 * Supplies the edit control's class and styles, its text and its colours; the brush is made at the
 * first colour request, reused afterwards and deleted with the object.
 */
#include "platform/Memo.h"

namespace platform {

namespace {
const COLORREF kSilver = RGB(192, 192, 192);
}

Memo::~Memo() {
    if (brush_) DeleteObject(brush_);
}

Control::WindowKind Memo::Kind() const {
    return {L"TMemo", L"EDIT", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_RIGHT,
            kRightToLeftExStyle};
}

void Memo::SetLines(const char* const* lines, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // A break goes before each line but the first: two lines get one break, a count of 0 gives
        // empty text.
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

HBRUSH Memo::ColorFor(HDC dc) {
    if (!brush_) brush_ = CreateSolidBrush(kSilver);
    SetBkColor(dc, kSilver);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return brush_;
}

}  // namespace platform
