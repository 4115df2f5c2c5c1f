#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A program started as a process of its own and watched from outside until it ends: the
// windows it makes and the programs that start while it runs.
namespace programrun {

struct Result {
    bool started = false;
    bool ended = false;  // within the time given; else it was ended by force
    DWORD exitCode = 0;
    // Every window of the process seen while it ran, top-level and message-only, by class.
    std::vector<std::wstring> windowsSeen;
    // The visible top-level windows of other processes that came while it ran, by class: the
    // system's own boxes for a program ("There is no disk in the drive") are not the program's.
    std::vector<std::wstring> otherWindowsSeen;
    // The programs (file names) seen running beside it that were not running at its start.
    std::vector<std::string> programsStarted;
};

// Starts "program" arguments with the current folder given, polls every 10 ms for its windows
// and for new processes, and calls whileRunning once (when given) with its process id as soon as it
// runs.
Result Run(const std::string& program, const std::string& arguments, const std::string& folder,
           DWORD timeoutMs = 60000,
           const std::function<void(DWORD processId)>& whileRunning = nullptr);

// The same with arguments beyond the system's code page, as a deployment tool passes them.
Result Run(const std::string& program, const std::wstring& arguments, const std::string& folder,
           DWORD timeoutMs = 60000,
           const std::function<void(DWORD processId)>& whileRunning = nullptr);

// The classes of the process's top-level and message-only windows, as they are now.
std::vector<std::wstring> WindowsOf(DWORD processId);

}  // namespace programrun
