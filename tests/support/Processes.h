#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The processes of the test's Wine session, as the system lists them.
namespace testprocesses {

struct Process {
    DWORD id;
    std::string exeName;
};

std::vector<Process> All();
std::vector<Process> Named(const char* exeName);

// Waits until no process of the program file name runs; false when one still does at the end.
bool WaitForNoneNamed(const char* exeName, DWORD timeoutMs = 10000);

}  // namespace testprocesses
