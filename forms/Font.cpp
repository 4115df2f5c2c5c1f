#include "forms/Font.h"

#include <cstddef>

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

HFONT CreateMessageFont(int dpi) {
    using ForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    const auto forDpi = reinterpret_cast<ForDpiFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    bool read = forDpi && forDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0,
                                 static_cast<UINT>(dpi));
    if (!read) {
        // Windows XP knows the structure without its last member, and refuses it whole.
        metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
        read = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    }
    if (!read) return nullptr;
    metrics.lfMessageFont.lfCharSet = HEBREW_CHARSET;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

COLORREF ColorOf(unsigned long color) {
    if (color & kSystemColor) return GetSysColor(static_cast<int>(color & ~kSystemColor));
    return static_cast<COLORREF>(color);
}

}  // namespace platform
