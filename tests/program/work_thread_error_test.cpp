// The shipped program's own exception runtime with the work threads of the search and copies
// (work_thread_error_probe.cpp tells what the probe does).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/program/BuiltFile.h"

namespace {

TEST(ProgramExceptionRuntime, CarriesWorkThreadErrorsAndFreesEachThreadsState) {
    std::string commandLine = "\"" + BuiltFile(WORK_THREAD_ERROR_PROBE) + "\"";
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << commandLine;
    const bool finished = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(finished);
    EXPECT_EQ(exitCode, 0u) << "2: an error arrived changed or not at all, 3: each thread left "
                               "its exception state behind, 4: an error counted as uncaught";
}

}  // namespace
