#pragma once
#include <windows.h>

#include <functional>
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

// Makes the start (a CreateProcess call) and gives its result. Under 64-bit Wine on a loaded
// machine, a new process now and then ends in Wine's own start, before any code of the program
// runs: CreateProcess fails with ERROR_INTERNAL_ERROR, which Wine gives when the child reported
// neither that it started nor an exit code. Nothing of the program ran, so the start is made
// again, a few times, and only for that error.
BOOL StartDespiteWineStartFailures(const std::function<BOOL()>& start);

// Looking for windows starts the session's desktop process, which writes the system's own
// desktop folder into the entry the update reads: this starts it, and waits until it has done
// so, before a test sets the entry.
void StartTheSessionsDesktop();

// Waits up to a minute for a started process to end (a failure of the test when it does not),
// closes its handles and gives its exit code, or stillRunning.
DWORD ExitCodeOnceEnded(const PROCESS_INFORMATION& started, DWORD stillRunning);

}  // namespace testprocesses
