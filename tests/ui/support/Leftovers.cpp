/*
 * Looks at the whole session for what a test may have left running. One pass over the process list
 * leaves out this program and the session's services; a second pass over the top-level windows
 * leaves out hidden ones, this program's and those of explorer.exe. Both add their lines to the
 * same string, so an empty result means that neither found anything. Ending processes is a
 * separate job, done by program name and only after a wait.
 */
#include "tests/ui/support/Leftovers.h"

#include "tests/support/Processes.h"
#include "tests/ui/support/RunningUpdate.h"

namespace leftovers {
namespace {

using testprocesses::Process;

// The processes a Wine session runs of its own.
const char* const kSessionServices[] = {"services.exe", "winedevice.exe", "explorer.exe",
                                        "plugplay.exe", "svchost.exe",    "rpcss.exe",
                                        "conhost.exe"};

// The comparison ignores case, so a service listed as "Explorer.EXE" is recognised too.
bool IsSessionService(const std::string& name) {
    for (const char* service : kSessionServices)
        if (lstrcmpiA(name.c_str(), service) == 0) return true;
    return false;
}

std::string ProcessOfWindow(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    for (const Process& process : testprocesses::All())
        if (process.id == id) return process.exeName;
    // The owner may have ended since its window was listed; its number then stands in for the
    // name.
    return "process " + std::to_string(id);
}

BOOL CALLBACK AddVisibleWindow(HWND window, LPARAM list) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    if (!IsWindowVisible(window) || id == GetCurrentProcessId()) return TRUE;
    const std::string owner = ProcessOfWindow(window);
    if (lstrcmpiA(owner.c_str(), "explorer.exe") == 0) return TRUE;
    const std::wstring className = ClassOf(window);
    *reinterpret_cast<std::string*>(list) += "window of class " +
                                             std::string(className.begin(), className.end()) +
                                             " of " + owner + "\n";
    // TRUE on each path keeps EnumWindows going to the next window.
    return TRUE;
}

}  // namespace

std::string Describe() {
    std::string found;
    for (const Process& process : testprocesses::All())
        if (process.id != GetCurrentProcessId() && !IsSessionService(process.exeName))
            found += "process " + process.exeName + " (" + std::to_string(process.id) + ")\n";
    EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string EndProcessesNamed(const char* exeName, DWORD timeoutMs) {
    if (testprocesses::WaitForNoneNamed(exeName, timeoutMs)) return "";
    std::string ended;
    for (const Process& process : testprocesses::Named(exeName)) {
        HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.id);
        if (!handle) continue;
        TerminateProcess(handle, 1);
        // TerminateProcess returns before the process is gone; the wait, for at most 5 seconds,
        // keeps it from still being listed when the next test looks.
        WaitForSingleObject(handle, 5000);
        CloseHandle(handle);
        ended += process.exeName + " ";
    }
    return ended;
}

}  // namespace leftovers
