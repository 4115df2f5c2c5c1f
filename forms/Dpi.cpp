/*
 * Looks up user32's DPI functions by name at each call and falls back on the older ones, which
 * know a single DPI. The answers form a chain: the window's DPI, then the system's, then that of
 * the screen's device context, and last kDesignDpi.
 */
#include "forms/Dpi.h"

namespace platform {

namespace {

// Taken by name: Windows XP to 8.1 have none of them, and an import would keep the program
// from starting there.
template <typename Function>
Function User32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using DpiForWindow = UINT(WINAPI*)(HWND);
using DpiForSystem = UINT(WINAPI*)();
using MetricsForDpi = int(WINAPI*)(int, UINT);
using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

int SystemDpi() {
    const auto forSystem = User32Function<DpiForSystem>("GetDpiForSystem");
    if (forSystem) {
        // Zero counts as no answer and falls through to the screen's value.
        if (const UINT dpi = forSystem()) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

int WindowDpi(HWND window) {
    const auto forWindow = User32Function<DpiForWindow>("GetDpiForWindow");
    if (forWindow && window) {
        if (const UINT dpi = forWindow(window)) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

int MetricForDpi(int index, int dpi) {
    const auto forDpi = User32Function<MetricsForDpi>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    return GetSystemMetrics(index);
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    const auto forDpi = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    // A failed call falls through as well, and the frame is then measured without regard to dpi.
    // FALSE says that the window has no menu.
    if (forDpi && forDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace platform
