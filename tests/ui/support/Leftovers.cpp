#include "tests/ui/support/Leftovers.h"

#include <tlhelp32.h>

#include <vector>

#include "tests/ui/support/RunningUpdate.h"

namespace leftovers {
namespace {

// The processes a Wine session runs of its own.
const char* const kSessionServices[] = {"services.exe", "winedevice.exe", "explorer.exe",
                                        "plugplay.exe", "svchost.exe",    "rpcss.exe",
                                        "conhost.exe"};

struct Process {
    DWORD id;
    std::string name;
};

std::vector<Process> Processes() {
    std::vector<Process> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        processes.push_back({entry.th32ProcessID, entry.szExeFile});
    CloseHandle(snapshot);
    return processes;
}

bool IsSessionService(const std::string& name) {
    for (const char* service : kSessionServices)
        if (lstrcmpiA(name.c_str(), service) == 0) return true;
    return false;
}

std::vector<Process> Named(const char* exeName) {
    std::vector<Process> named;
    for (const Process& process : Processes())
        if (lstrcmpiA(process.name.c_str(), exeName) == 0) named.push_back(process);
    return named;
}

std::string ProcessOfWindow(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    for (const Process& process : Processes())
        if (process.id == id) return process.name;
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
    return TRUE;
}

}  // namespace

std::string Describe() {
    std::string found;
    for (const Process& process : Processes())
        if (process.id != GetCurrentProcessId() && !IsSessionService(process.name))
            found += "process " + process.name + " (" + std::to_string(process.id) + ")\n";
    EnumWindows(AddVisibleWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string EndProcessesNamed(const char* exeName, DWORD timeoutMs) {
    if (WaitUntil([&] { return Named(exeName).empty(); }, timeoutMs)) return "";
    std::string ended;
    for (const Process& process : Named(exeName)) {
        HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.id);
        if (!handle) continue;
        TerminateProcess(handle, 1);
        WaitForSingleObject(handle, 5000);
        CloseHandle(handle);
        ended += process.name + " ";
    }
    return ended;
}

}  // namespace leftovers
