#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The real update.exe of the build, started as a process of its own from an update folder,
// and the windows it shows, found from outside as a second program would find them.
class RunningUpdate {
public:
    // The test's own full token, or the limited one linked to it, as UAC starts a program.
    enum class Token { Own, Limited };
    // The shipped program, or the test build that takes the high-contrast mode from the
    // registry (tests/fixtures/high_contrast_from_registry.cpp).
    enum class Build { Shipped, HighContrastFromRegistry };
    explicit RunningUpdate(const std::string& folder, Token token = Token::Own,
                           Build build = Build::Shipped);
    ~RunningUpdate();
    RunningUpdate(const RunningUpdate&) = delete;
    RunningUpdate& operator=(const RunningUpdate&) = delete;

    bool Started() const { return process_.hProcess != nullptr; }

    // The program's top-level window of the class, or null.
    HWND FindWindowOfClass(const wchar_t* className) const;
    // Waits for the window of the class to be visible; null when it does not show in time.
    HWND WaitForShown(const wchar_t* className, DWORD timeoutMs = 15000) const;
    // Waits until the window of the class is hidden (or gone).
    bool WaitForHidden(const wchar_t* className, DWORD timeoutMs = 15000) const;
    // Waits for the window to be the active one, where keys go.
    bool WaitForActive(HWND window, DWORD timeoutMs = 10000) const;
    // Waits until the control has the keyboard focus.
    bool WaitForFocus(HWND control, DWORD timeoutMs = 5000) const;
    HWND Focus() const;

    bool WaitForExit(DWORD timeoutMs = 10000) const;
    // Whether the program still runs, or how it ended, and its top-level windows: for a
    // failure's message.
    std::string Describe() const;
    // Ends the process at once, from outside, as Windows does once the session has ended.
    void EndNow();

private:
    struct ThreadState {
        HWND active = nullptr;
        HWND focus = nullptr;
    };
    ThreadState State() const;

    PROCESS_INFORMATION process_ = {};
};

// Polls the condition every 20 ms until it holds or the time is up.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        if (condition()) return true;
        if (waited >= timeoutMs) return false;
        Sleep(20);
    }
}

// The process's top-level window of the class, or null.
HWND WindowOfProcess(DWORD process, const wchar_t* className);

// A window's text as it is now, asked of the other process.
std::wstring TextOf(HWND window);
// The text the system keeps with the window, read without asking the other process: it
// answers while the program is busy. Only for windows that keep no text of their own (labels).
std::wstring StoredTextOf(HWND window);
std::wstring ClassOf(HWND window);
// A point of the window's title bar, left of its caption text's end.
POINT TitleBarOf(HWND window);
// A child window's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND child);
// The identifiers of the children that Tab stops at, in the order Tab follows.
std::vector<int> TabStops(HWND form);
// A point of the window's close box, found by asking the window what lies under the points of
// its title bar.
POINT CloseBoxOf(HWND window);
