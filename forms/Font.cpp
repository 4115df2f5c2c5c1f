#include "forms/Font.h"

#include "forms/Dpi.h"

namespace platform {

namespace {

constexpr int kDefaultPoints = 8;

constexpr int kPointsPerInch = 72;

}  // namespace

// The windows' texts are all Hebrew: ask for the face's Hebrew version, which is what the
// default character set gives on a Hebrew system, so that the glyphs are there on any system.
HFONT CreateFontFor(const FontLayout& font, int dpi) {
    const int height =
        font.height != 0 ? AtDpi(font.height, dpi) : -MulDiv(kDefaultPoints, dpi, kPointsPerInch);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HEBREW_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, font.face);
}

COLORREF ColorOf(unsigned long color) {
    if (color & kSystemColor) return GetSysColor(static_cast<int>(color & ~kSystemColor));
    return static_cast<COLORREF>(color);
}

}  // namespace platform
