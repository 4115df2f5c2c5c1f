/*
 * Answers questions about running processes from a system snapshot taken anew on each call, so
 * nothing is kept between calls. The filter by name rests on the full list, and the wait for a
 * name to vanish polls that filter. The other helpers start the desktop process, repeat a failed
 * start and collect an exit code.
 */
#include "tests/support/Processes.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include "tests/support/TestRegistry.h"

namespace testprocesses {

void StartTheSessionsDesktop() {
    if (!Named("explorer.exe").empty()) return;
    // A value already there would end the wait below at once, before the desktop process has
    // written its own.
    testregistry::DeleteValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop");
    GetDesktopWindow();
    // Ends as soon as the entry is written; the desktop process starts slowly on a loaded
    // machine (seen taking over 10 s with every core busy).
    for (DWORD waited = 0; waited < 30000; waited += 20, Sleep(20))
        if (testregistry::ReadValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop"))
            return;
    ADD_FAILURE() << "the desktop process did not write the desktop folder";
}

std::vector<Process> All() {
    std::vector<Process> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        processes.push_back({entry.th32ProcessID, entry.szExeFile});
    CloseHandle(snapshot);
    return processes;
}

std::vector<Process> Named(const char* exeName) {
    std::vector<Process> named;
    for (const Process& process : All())
        if (lstrcmpiA(process.exeName.c_str(), exeName) == 0) named.push_back(process);
    return named;
}

bool WaitForNoneNamed(const char* exeName, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        if (Named(exeName).empty()) return true;
        // Checked after the look, so a timeout of 0 still looks once.
        if (waited >= timeoutMs) return false;
        Sleep(20);
    }
}

BOOL StartDespiteWineStartFailures(const std::function<BOOL()>& start) {
    constexpr int kStarts = 3;
    for (int made = 1;; ++made) {
        if (start()) return TRUE;
        // The callback must leave the last error as CreateProcess set it. Three starts at most,
        // with two pauses between them.
        if (GetLastError() != ERROR_INTERNAL_ERROR || made == kStarts) return FALSE;
        Sleep(200);
    }
}

DWORD ExitCodeOnceEnded(const PROCESS_INFORMATION& started, DWORD stillRunning) {
    const bool ended = WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "still running after a minute";
    // Kept when the wait runs out; the handles are closed even then, so the caller must not use
    // them again.
    DWORD code = stillRunning;
    if (ended) GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return code;
}

}  // namespace testprocesses
