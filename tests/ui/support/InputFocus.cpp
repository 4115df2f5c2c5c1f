#include "tests/ui/support/InputFocus.h"

#include <cstdlib>

#include "tests/support/UnixCommand.h"
#include "tests/ui/support/RunningUpdate.h"

namespace inputfocus {
namespace {

// Wine keeps the X window of each top-level window as a window property, which any process of
// the session can read.
unsigned long XWindowOf(HWND window) {
    return reinterpret_cast<unsigned long>(GetPropA(window, "__wine_x11_whole_window"));
}

unsigned long XInputFocus() {
    return std::strtoul(unixcommand::Output("xdotool getwindowfocus").c_str(), nullptr, 10);
}

HWND ActiveOfThreadOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndActive;
}

std::string Named(HWND window) {
    if (!window) return "none";
    std::wstring name = ClassOf(window);
    char handle[32];
    wsprintfA(handle, " %p", static_cast<void*>(window));
    return std::string(name.begin(), name.end()) + handle;
}

}  // namespace

bool WaitForKeysTo(HWND window, DWORD timeoutMs) {
    const unsigned long xWindow = XWindowOf(window);
    if (!xWindow) return false;
    return WaitUntil(
        [&] {
            return GetForegroundWindow() == window && ActiveOfThreadOf(window) == window &&
                   XInputFocus() == xWindow;
        },
        timeoutMs);
}

bool WaitUntilSettled(DWORD timeoutMs) {
    return WaitUntil(
        [&] {
            HWND foreground = GetForegroundWindow();
            return foreground && XWindowOf(foreground) && XInputFocus() == XWindowOf(foreground);
        },
        timeoutMs);
}

std::string Describe() {
    HWND foreground = GetForegroundWindow();
    char xFocus[64];
    wsprintfA(xFocus, "0x%lx (of the foreground window: 0x%lx)", XInputFocus(),
              XWindowOf(foreground));
    return "foreground " + Named(foreground) + ", active in its thread " +
           Named(foreground ? ActiveOfThreadOf(foreground) : nullptr) + ", X input focus " + xFocus;
}

}  // namespace inputfocus
