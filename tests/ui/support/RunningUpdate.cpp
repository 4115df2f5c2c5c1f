/*
 * Starts the program under test as a child process and looks at its windows from outside. The
 * process handle is kept from construction to destruction, and a null one means that nothing was
 * started. Windows are looked up afresh by process id and class at each call, and the waits repeat
 * such a lookup, or a reading of the main thread's active window and focus, under a time limit.
 * The free functions at the end need only a window handle.
 */
#include "tests/ui/support/RunningUpdate.h"

#include <gtest/gtest.h>

#include "tests/support/LimitedToken.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"

namespace {

std::string ProgramFile(RunningUpdate::Build build) {
    return testfiles::BuildFile(build == RunningUpdate::Build::Shipped ? UPDATE_PROGRAM
                                                                       : HIGH_CONTRAST_PROGRAM);
}

struct WindowQuery {
    DWORD process;
    const wchar_t* className;
    HWND found;
};

// Returning TRUE goes on to the next top-level window, FALSE ends the enumeration, so the first
// match wins. Visibility is not looked at: callers that care test it themselves.
BOOL CALLBACK MatchWindow(HWND window, LPARAM query) {
    auto& wanted = *reinterpret_cast<WindowQuery*>(query);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != wanted.process || ClassOf(window) != wanted.className) return TRUE;
    wanted.found = window;
    return FALSE;
}

}  // namespace

RunningUpdate::RunningUpdate(const std::string& folder, Token token, Build build) {
    const std::string programFile = ProgramFile(build);
    std::string commandLine = "\"" + programFile + "\"";
    // Started from the update folder, as a user starts it: the program's own path is one it
    // can read itself.
    if (token == Token::Limited) {
        const std::string program = folder + "\\update.exe";
        if (!CopyFileA(programFile.c_str(), program.c_str(), FALSE))
            ADD_FAILURE() << "cannot copy the program to " << program;
        // Cleared on failure, so that the destructor, Describe and WaitForExit see a null handle
        // and take the program as not started.
        if (!limitedtoken::Start(program, "\"" + program + "\"", folder, process_)) process_ = {};
        return;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!testprocesses::StartDespiteWineStartFailures([&] {
            return CreateProcessA(programFile.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                  0, nullptr, folder.c_str(), &startup, &process_);
        })) {
        ADD_FAILURE() << "cannot start " << programFile << ": error " << GetLastError();
        process_ = {};
    }
}

RunningUpdate::~RunningUpdate() {
    if (!process_.hProcess) return;
    // A timeout of 0 only asks whether the process has ended. TerminateProcess returns before the
    // process is gone, hence the second wait, of at most 5 seconds.
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

// The handles stay open for the destructor to close, so the exit code, 1 if this call ended the
// program, can still be read.
void RunningUpdate::EndNow() {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
}

HWND RunningUpdate::FindWindowOfClass(const wchar_t* className) const {
    return WindowOfProcess(process_.dwProcessId, className);
}

HWND WindowOfProcess(DWORD process, const wchar_t* className) {
    WindowQuery query = {process, className, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND RunningUpdate::WaitForShown(const wchar_t* className, DWORD timeoutMs) const {
    HWND window = nullptr;
    WaitUntil(
        [&] {
            window = FindWindowOfClass(className);
            return window && IsWindowVisible(window);
        },
        timeoutMs);
    // After a timeout the variable may hold a window that exists but is hidden; that gives null
    // too.
    return window && IsWindowVisible(window) ? window : nullptr;
}

// A window that does not exist counts as hidden, so this is also true at once for one never made.
bool RunningUpdate::WaitForHidden(const wchar_t* className, DWORD timeoutMs) const {
    return WaitUntil(
        [&] {
            HWND window = FindWindowOfClass(className);
            return !window || !IsWindowVisible(window);
        },
        timeoutMs);
}

// Both members are null when the thread cannot be asked, for instance after it has ended.
RunningUpdate::ThreadState RunningUpdate::State() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(process_.dwThreadId, &info)) return {};
    return {info.hwndActive, info.hwndFocus};
}

bool RunningUpdate::WaitForActive(HWND window, DWORD timeoutMs) const {
    return WaitUntil([&] { return State().active == window && GetForegroundWindow() == window; },
                     timeoutMs);
}

bool RunningUpdate::WaitForFocus(HWND control, DWORD timeoutMs) const {
    return WaitUntil([&] { return State().focus == control; }, timeoutMs);
}

HWND RunningUpdate::Focus() const { return State().focus; }

std::string RunningUpdate::Describe() const {
    DWORD code = 0;
    if (!process_.hProcess || !GetExitCodeProcess(process_.hProcess, &code)) return "not started";
    const std::string state = code == STILL_ACTIVE
                                  ? "the program runs"
                                  : "the program ended with exit code " + std::to_string(code);
    return state +
           ", its windows: " + testing::PrintToString(programrun::WindowsOf(process_.dwProcessId));
}

bool RunningUpdate::WaitForExit(DWORD timeoutMs) const {
    return process_.hProcess && WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

std::wstring TextOf(HWND window) {
    // GetWindowTextW does not ask a window of another process: it would give an entry field's
    // first text, not what it holds now.
    wchar_t text[4096] = L"";
    // Stays 0 when the window does not answer within 2 seconds, which makes the result empty.
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof *text,
                        reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    return std::wstring(text, copied);
}

// Reads the text the system keeps for the window, without a message to its thread, so it returns
// even while that thread is stuck in a copy.
std::wstring StoredTextOf(HWND window) {
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, sizeof text / sizeof *text);
    return text;
}

POINT TitleBarOf(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    POINT clientTop = {0, 0};
    ClientToScreen(window, &clientTop);
    return {frame.left + (frame.right - frame.left) / 2, (frame.top + clientTop.y) / 2};
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, sizeof name / sizeof *name);
    return name;
}

RECT PlaceOf(HWND child) {
    RECT place;
    GetWindowRect(child, &place);
    // The rectangle is passed as two points, its corners, and turned from screen to parent client
    // coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Direct children in sibling order, which is the order Tab follows in a dialog; hidden and
// disabled ones are included.
std::vector<int> TabStops(HWND form) {
    std::vector<int> stops;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) stops.push_back(GetDlgCtrlID(child));
    return stops;
}

POINT CloseBoxOf(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    POINT clientTop = {0, 0};
    ClientToScreen(window, &clientTop);
    // The title bar lies between the frame's top and the client area: scan its middle row from
    // the right.
    const int y = (frame.top + clientTop.y) / 2;
    for (int x = frame.right - 1; x > frame.left; --x) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                            &hit);
        // The first hit from the right is the box's right edge; 3 pixels further left lies inside
        // it: a hit at 590 gives 587.
        if (hit == HTCLOSE) return {x - 3, y};
    }
    ADD_FAILURE() << "no close box in the title bar";
    return {0, 0};
}
