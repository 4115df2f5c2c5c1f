// Times each program from its process's start to its first visible top-level window, several
// rounds in turn, and prints the medians, their ratio and the size of the file that ships.
//   startup_timer PROGRAM YARDSTICK [ROUNDS [SHIPPED]]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Search {
    DWORD process;
    bool shown;
};

BOOL CALLBACK FindShown(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window)) {
        search.shown = true;
        return FALSE;
    }
    return TRUE;
}

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * count.QuadPart / frequency.QuadPart;
}

// Milliseconds from CreateProcess to the first visible window; negative when none came.
double TimeToWindow(const std::string& program) {
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    const double start = Now();
    // Started in c:\, as the timer's own folder has no drive letter under Wine.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        "c:\\", &startup, &process))
        return -1;
    double elapsed = -1;
    for (Search search = {process.dwProcessId, false}; Now() - start < 20000;) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        if (search.shown) {
            elapsed = Now() - start;
            break;
        }
        Sleep(1);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

// Wine's Windows name for a Linux path.
std::string WindowsPathOf(const char* path) {
    if (path[0] != '/') return path;
    using ToWindows = WCHAR*(CDECL*)(const char*);
    void* function = reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name"));
    WCHAR* windows = function ? reinterpret_cast<ToWindows>(function)(path) : nullptr;
    if (!windows) return path;
    std::string result;
    for (const WCHAR* c = windows; *c; ++c) result += static_cast<char>(*c);
    HeapFree(GetProcessHeap(), 0, windows);
    return result;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long>(data.nFileSizeLow);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_timer PROGRAM YARDSTICK [ROUNDS [SHIPPED]]\n");
        return 2;
    }
    const std::string program = WindowsPathOf(argv[1]), yardstick = WindowsPathOf(argv[2]);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
    // The file that ships, whose size counts: the timed program may be a 64-bit build of it.
    const std::string shipped = argc > 4 ? WindowsPathOf(argv[4]) : program;
    // One start of each first, untimed: it loads the system's files into the caches.
    TimeToWindow(program);
    TimeToWindow(yardstick);
    std::vector<double> programTimes, yardstickTimes;
    for (int round = 0; round < rounds; ++round) {
        programTimes.push_back(TimeToWindow(program));
        yardstickTimes.push_back(TimeToWindow(yardstick));
    }
    if (*std::min_element(programTimes.begin(), programTimes.end()) < 0 ||
        *std::min_element(yardstickTimes.begin(), yardstickTimes.end()) < 0) {
        std::fprintf(stderr, "a program showed no window\n");
        return 1;
    }
    const double programMedian = Median(programTimes), yardstickMedian = Median(yardstickTimes);
    const double ratio = programMedian / yardstickMedian;
    const long size = FileSize(shipped);
    std::printf("start to main window shown, median of %d starts:\n", rounds);
    std::printf("  update.exe          %7.1f ms\n", programMedian);
    std::printf("  minimal window      %7.1f ms\n", yardstickMedian);
    std::printf("  ratio               %7.2f x   (target: within 1.10 x) %s\n", ratio,
                ratio <= 1.1 ? "ok" : "OVER");
    std::printf("shipped file size     %7ld bytes = %.1f KB (target: under 150 KB) %s\n", size,
                size / 1024.0, size < 150 * 1024 ? "ok" : "OVER");
    return 0;
}
