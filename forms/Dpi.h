#pragma once
#include <windows.h>

namespace platform {

// The layouts are designed at 96 pixels per inch.
constexpr int kDesignDpi = 96;

// The pixels per inch of the screen as the program sees it: per monitor where Windows keeps
// one for each, the system's elsewhere. The functions that know a DPI come from user32 when
// it has them (Windows 10 on); before that the system's one DPI is the answer.
int SystemDpi();
int WindowDpi(HWND window);
int MetricForDpi(int index, int dpi);
// The window rectangle around a client rectangle, the frame measured at dpi.
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

// A designed length at dpi.
inline int AtDpi(int designed, int dpi) { return MulDiv(designed, dpi, kDesignDpi); }

}  // namespace platform
