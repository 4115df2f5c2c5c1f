#include "tests/support/TestsThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>

namespace {

DWORD WINAPI RunTests(void*) { return static_cast<DWORD>(RUN_ALL_TESTS()); }

// The threads of this process that the Wine server still counts: one that ended by itself is
// gone from here, and the server sends it nothing more as the process ends. -1 when the
// system's list cannot be had.
int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    THREADENTRY32 thread = {};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread))
        if (thread.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

void WaitUntilAlone() {
    const DWORD timeoutMs = 10000;
    int threads = 0;
    for (DWORD waited = 0; (threads = ThreadsOfThisProcess()) > 1; waited += 5) {
        if (waited >= timeoutMs) {
            std::fprintf(stderr, "%d threads still run as the test program ends\n", threads - 1);
            return;
        }
        Sleep(5);
    }
}

}  // namespace

int RunTestsOnTheirOwnThread() {
    // As much stack as a program's main thread gets from the linker's default, 2 MB.
    HANDLE tests = CreateThread(nullptr, 2 << 20, RunTests, nullptr,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!tests) {
        std::fprintf(stderr, "cannot start the tests' thread: error %lu\n", GetLastError());
        return 1;
    }
    WaitForSingleObject(tests, INFINITE);
    DWORD result = 1;
    GetExitCodeThread(tests, &result);
    CloseHandle(tests);
    WaitUntilAlone();
    return static_cast<int>(result);
}
