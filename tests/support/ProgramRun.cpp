/*
 * Runs a program and samples the system about every 10 ms until it ends or its time is up. Lists
 * of processes and windows taken just before the start are the baseline: whatever is missing from
 * them counts as having come during the run. Each round adds what it sees to the result, so
 * something that comes and goes between two rounds can be missed.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/support/Processes.h"
#include "tests/support/AnsiText.h"

namespace programrun {
namespace {

// Carries the wanted process and the output list through the single LPARAM that EnumWindows passes
// on. It lives on the stack of WindowsOf, which is enough because EnumWindows returns only after
// its last callback.
struct Search {
    DWORD process;
    std::vector<std::wstring>* classes;
};

void NoteIfOfProcess(HWND window, const Search& search) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process) return;
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    search.classes->push_back(name);
}

BOOL CALLBACK NoteWindow(HWND window, LPARAM search) {
    NoteIfOfProcess(window, *reinterpret_cast<Search*>(search));
    // Returning FALSE would stop the enumeration at this window.
    return TRUE;
}

std::set<DWORD> RunningIds() {
    std::set<DWORD> ids;
    for (const testprocesses::Process& process : testprocesses::All()) ids.insert(process.id);
    return ids;
}

BOOL CALLBACK NoteAnyWindow(HWND window, LPARAM windows) {
    reinterpret_cast<std::set<HWND>*>(windows)->insert(window);
    return TRUE;
}

std::set<HWND> TopLevelWindows() {
    std::set<HWND> windows;
    EnumWindows(NoteAnyWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The visible windows of processes other than this one that are not among those of before.
std::vector<std::wstring> NewWindowsOfOthers(DWORD processId, const std::set<HWND>& before) {
    std::vector<std::wstring> classes;
    for (HWND window : TopLevelWindows()) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // Skips the program's own windows, which WindowsOf reports, those open before the start,
        // and hidden ones.
        if (process == processId || before.count(window) || !IsWindowVisible(window)) continue;
        wchar_t name[256] = L"";
        GetClassNameW(window, name, 256);
        classes.push_back(name);
    }
    return classes;
}

// Keeps the order of first appearance, so a window seen in a hundred rounds is listed once, and so
// are two windows of one class.
void AddOnce(std::vector<std::wstring>& to, const std::vector<std::wstring>& from) {
    for (const std::wstring& name : from)
        if (std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
}

}  // namespace

std::vector<std::wstring> WindowsOf(DWORD processId) {
    std::vector<std::wstring> classes;
    Search search = {processId, &classes};
    EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&search));
    // EnumWindows leaves out the windows that only take messages.
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        NoteIfOfProcess(window, search);
    return classes;
}

using ansitext::Wide;

Result Run(const std::string& program, const std::string& arguments, const std::string& folder,
           DWORD timeoutMs, const std::function<void(DWORD processId)>& whileRunning) {
    return Run(program, Wide(arguments), folder, timeoutMs, whileRunning);
}

Result Run(const std::string& program, const std::wstring& arguments, const std::string& folder,
           DWORD timeoutMs, const std::function<void(DWORD processId)>& whileRunning) {
    Result result;
    // Both baselines must be taken before the start, or what the program opens at once would pass
    // for old.
    const std::set<DWORD> before = RunningIds();
    const std::set<HWND> windowsBefore = TopLevelWindows();
    // The program's path is quoted so that spaces in it do not split it; the arguments are passed
    // on as given, with their own quoting.
    std::wstring commandLine =
        L"\"" + Wide(program) + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!testprocesses::StartDespiteWineStartFailures([&] {
            return CreateProcessW(Wide(program).c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                  0, nullptr, Wide(folder).c_str(), &startup, &process);
        })) {
        ADD_FAILURE() << "cannot start " << testing::PrintToString(commandLine) << ": error "
                      << GetLastError();
        return result;
    }
    result.started = true;
    // A set, so two processes of the same file name give one entry, and the final list is sorted.
    std::set<std::string> started;
    bool called = false;
    const DWORD start = GetTickCount();
    for (;;) {
        // Sampling comes before the wait, so even a program that ends at once is looked at once.
        AddOnce(result.windowsSeen, WindowsOf(process.dwProcessId));
        AddOnce(result.otherWindowsSeen, NewWindowsOfOthers(process.dwProcessId, windowsBefore));
        for (const testprocesses::Process& other : testprocesses::All())
            if (!before.count(other.id) && other.id != process.dwProcessId)
                started.insert(other.exeName);
        // Runs on this thread after the first sample: sampling pauses until it returns, and its
        // time counts towards the timeout.
        if (!called && whileRunning) {
            called = true;
            whileRunning(process.dwProcessId);
        }
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start > timeoutMs) {
            TerminateProcess(process.hProcess, 99);
            // TerminateProcess only begins the end, so the process gets up to 5 seconds to be
            // gone.
            WaitForSingleObject(process.hProcess, 5000);
            ADD_FAILURE() << testing::PrintToString(commandLine) << " did not end in " << timeoutMs
                          << " ms";
            break;
        }
    }
    result.ended = WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.programsStarted.assign(started.begin(), started.end());
    return result;
}

}  // namespace programrun
