// The shipped program's own exception runtime with the work threads of the search and copies
// (work_thread_error_probe.cpp tells what the probe does).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/program/BuiltFile.h"

namespace {

// Runs the probe to its end; its exit code, or 99 when it did not end.
DWORD RunProbe(const char* built) {
    std::string commandLine = "\"" + BuiltFile(built) + "\"";
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return 98;
    }
    const bool finished = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD exitCode = 99;
    if (finished)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

TEST(ProgramExceptionRuntime, CarriesWorkThreadErrorsAndFreesEachThreadsState) {
    EXPECT_EQ(RunProbe(WORK_THREAD_ERROR_PROBE), 0u)
        << "2: an error arrived changed or not at all, 3: each thread left its exception state "
           "behind, 4: an error counted as uncaught, 99: it did not end";
}

TEST(ProgramExceptionRuntime, OnceRunsAgainAfterAThrowReturnsToItselfAndHoldsOthers) {
    EXPECT_EQ(RunProbe(ONCE_PROBE), 0u)
        << "1: not run again after it threw, 2: a call from within ran it twice, 3: a second "
           "thread went on before it had run, 99: it did not end (a spin or deadlock)";
}

}  // namespace
