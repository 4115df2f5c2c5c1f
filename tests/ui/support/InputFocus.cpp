#include "tests/ui/support/InputFocus.h"

#include <cstdlib>

#include "tests/support/UnixCommand.h"
#include "tests/ui/support/RunningUpdate.h"

namespace inputfocus {
namespace {

// Wine keeps the X window of each top-level window as a window property, which any process of
// the session can read. X window ids are 32-bit values, whatever the size of a handle.
unsigned long XWindowOf(HWND window) {
    return static_cast<unsigned long>(
        reinterpret_cast<UINT_PTR>(GetPropA(window, "__wine_x11_whole_window")));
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

struct XWindowQuery {
    unsigned long xWindow;
    HWND found;
};

BOOL CALLBACK MatchXWindow(HWND window, LPARAM query) {
    auto& wanted = *reinterpret_cast<XWindowQuery*>(query);
    if (XWindowOf(window) != wanted.xWindow) return TRUE;
    wanted.found = window;
    return FALSE;
}

// The top-level window whose X window has the X input focus.
HWND WindowOfXInputFocus() {
    XWindowQuery query = {XInputFocus(), nullptr};
    if (query.xWindow) EnumWindows(MatchXWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// A key reaches the X window that has the X input focus; the thread of that window hands it on
// to the Win32 focus. It is not lost when that thread is the one of the window that must
// receive it: usually that very window, but Wine leaves the X focus on the owner window of a
// message box, for one.
bool ReadsTheFocusedXWindow(HWND window) {
    HWND focused = WindowOfXInputFocus();
    return focused && IsWindowVisible(focused) &&
           GetWindowThreadProcessId(focused, nullptr) == GetWindowThreadProcessId(window, nullptr);
}

std::string Named(HWND window) {
    if (!window) return "none";
    std::wstring name = ClassOf(window);
    char handle[32];
    wsprintfA(handle, " %p", static_cast<void*>(window));
    return std::string(name.begin(), name.end()) + handle;
}

}  // namespace

// The X focus can also come back to the virtual desktop's window while the window stays active
// for Win32 (a dialog of its thread closed under load), and Wine then moves it no more: to
// Wine the window is active already, and a click on it changes nothing. Once that has held for
// a second, the X focus is given to the window that Win32 has active, as Windows, with no
// second focus of its own, has it.
bool WaitForKeysTo(HWND window, DWORD timeoutMs) {
    constexpr DWORD kLeftOnTheDesktopMs = 1000;
    DWORD onTheDesktopSince = 0;
    return WaitUntil(
        [&] {
            if (GetForegroundWindow() != window || ActiveOfThreadOf(window) != window)
                return false;
            if (ReadsTheFocusedXWindow(window)) return true;
            if (XInputFocus() != XWindowOf(GetDesktopWindow())) {
                onTheDesktopSince = 0;
            } else if (!onTheDesktopSince) {
                onTheDesktopSince = GetTickCount();
            } else if (GetTickCount() - onTheDesktopSince > kLeftOnTheDesktopMs) {
                unixcommand::Run("xdotool windowfocus " + std::to_string(XWindowOf(window)));
                onTheDesktopSince = 0;
            }
            return false;
        },
        timeoutMs);
}

// When a window of another program that held the X focus goes (the product started at OK shows
// one for a moment), X gives the focus back to the virtual desktop's window, and Wine leaves it
// there while the foreground stays as it was: nothing is on its way then either, and the click
// that waits for this is what moves the focus on.
bool WaitUntilSettled(DWORD timeoutMs) {
    return WaitUntil(
        [&] {
            HWND foreground = GetForegroundWindow();
            return foreground && (ReadsTheFocusedXWindow(foreground) ||
                                  XInputFocus() == XWindowOf(GetDesktopWindow()));
        },
        timeoutMs);
}

std::string Describe() {
    HWND foreground = GetForegroundWindow();
    char xFocus[96];
    wsprintfA(xFocus, "0x%lx (of the foreground window: 0x%lx, of the desktop: 0x%lx)",
              XInputFocus(), XWindowOf(foreground), XWindowOf(GetDesktopWindow()));
    return "foreground " + Named(foreground) + ", active in its thread " +
           Named(foreground ? ActiveOfThreadOf(foreground) : nullptr) + ", X input focus " + xFocus;
}

}  // namespace inputfocus
