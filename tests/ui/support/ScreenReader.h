#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What a screen reader is told of the program's windows, asked as a reader asks it: through
// oleacc (AccessibleObjectFromWindow and the object's name and role), and the win events the
// program raises, caught by an out-of-context hook (SetWinEventHook). Wine's oleacc gives
// every window of the system's the role "client": only the roles the program gives its own
// windows mean something here.
namespace screenreader {

// COM for the test's thread while it lives, as a reader has it.
class Com {
public:
    Com();
    ~Com();
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
};

// The name of the window's client object, or "(no object: ...)" with the error, or
// "(no name)".
std::wstring NameOf(HWND window);
// Its role (ROLE_SYSTEM_...), or 0.
long RoleOf(HWND window);
// Its value, or "(no object: ...)" or "(no value)".
std::wstring ValueOf(HWND window);

struct Event {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
    DWORD time;  // when the program raised it (ms, the system's tick count)
};

// The win events of the range that a process raises while this lives; one at a time.
class WinEvents {
public:
    WinEvents(DWORD process, DWORD first, DWORD last);
    ~WinEvents();
    WinEvents(const WinEvents&) = delete;
    WinEvents& operator=(const WinEvents&) = delete;

    // Takes in the events that have come (they come through the thread's messages) until the
    // condition holds of those seen, or the time is up.
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& condition, DWORD timeoutMs);
    // Takes in what has come, for the time given, and gives all seen.
    const std::vector<Event>& TakeFor(DWORD ms);
    void Forget() { seen_.clear(); }

private:
    static void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                               DWORD, DWORD time);
    void TakeIn();

    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Event> seen_;
};

// The events of the window's object (its client object unless told) among those seen.
std::vector<Event> OfWindow(const std::vector<Event>& events, DWORD event, HWND window,
                            LONG object = OBJID_CLIENT);

}  // namespace screenreader
