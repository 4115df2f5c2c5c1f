// Times whole unattended runs of the update on one set of the update's files: the program
// without files bound (as the update ran before it checked them) beside the one with these very
// files bound, which holds and checks them before its first copy. Each runs from an update
// folder of its own into an installation reset to older files before every run, once with /D=
// (no search) and once with a search that walks a tree of folders first; the median of the
// runs, and what the bound program's log says of its check.
//   check_bench UNBOUND_EXE BOUND_EXE FILES_FOLDER RUNS
// The paths are the Linux ones of the build; the files are read into the drives once.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kUpdateFiles[] = {"hh",       "h", "qq",          "qmx.pif",
                                    "mark.ico", "q", "reportd.exe", "skorel.exe"};
const char kInstallation[] = "e:\\apps\\sys";
const char kDesktop[] = "f:\\desktop";
const char kLog[] = "h:\\bench.log";

std::string WindowsPathOf(const char* unixPath) {
    using ToWindows = WCHAR*(CDECL*)(const char*);
    auto toWindows = reinterpret_cast<ToWindows>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (!toWindows) return unixPath;
    WCHAR* windows = toWindows(unixPath);
    char path[MAX_PATH * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, windows, -1, path, sizeof path, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, windows);
    return path;
}

void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('\\', 3);; slash = path.find('\\', slash + 1)) {
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::string::npos) break;
    }
}

void WriteText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr);
    CloseHandle(file);
    return text;
}

ULONGLONG SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// A used disk's folders, walked before the installation is reached: years, months, days.
void MakeSearchTree(const std::string& root) {
    for (int year = 1998; year < 2010; ++year)
        for (int month = 1; month <= 12; ++month)
            for (char day = 'a'; day <= 'j'; ++day) {
                const std::string folder = root + "\\" + std::to_string(year) + "\\" +
                                           std::to_string(month) + "\\" + std::string(1, day);
                MakeFolders(folder);
            }
}

// The installation as an earlier version left it: every target older and of another size.
void ResetInstallation() {
    const std::string folder = kInstallation;
    const std::string targets[] = {
        folder + "\\hh",          folder + "\\h",
        folder + "\\qq",          folder + "\\qmx.pif",
        "c:\\mark.ico",           folder + "\\q",
        folder + "\\reportd.exe", std::string(kDesktop) + "\\skorel.exe"};
    for (const std::string& target : targets) {
        for (const char* beside : {".updating", ".updating2"})
            DeleteFileA((target + beside).c_str());
        WriteText(target, "an older version");
    }
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The run's wall time, from its start to its end, and its exit code.
double TimedRun(const std::string& program, const std::string& arguments, DWORD& exitCode) {
    std::string line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, "g:\\",
                        &startup, &started)) {
        exitCode = 99;
        return 0;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    QueryPerformanceCounter(&to);
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return Seconds(from, to);
}

// The number after the text in the log, or -1.
long NumberAfter(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + text.size());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
    std::vector<double> seconds;
    std::vector<double> checked;  // the bound program's: its check, and how long it waited for it
    std::vector<double> waited;
    std::vector<double> searched;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "check_bench UNBOUND_EXE BOUND_EXE FILES_FOLDER RUNS\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[4]));
    const std::string programs[] = {WindowsPathOf(argv[1]), WindowsPathOf(argv[2])};
    const std::string files = WindowsPathOf(argv[3]);
    const char* const folders[] = {"d:\\unbound", "d:\\bound"};
    ULONGLONG total = 0;
    for (int kind = 0; kind < 2; ++kind) {
        MakeFolders(folders[kind]);
        CopyFileA(programs[kind].c_str(), (std::string(folders[kind]) + "\\update.exe").c_str(),
                  FALSE);
        for (const char* name : kUpdateFiles)
            if (!CopyFileA((files + "\\" + name).c_str(),
                           (std::string(folders[kind]) + "\\" + name).c_str(), FALSE)) {
                std::fprintf(stderr, "cannot copy %s from %s\n", name, files.c_str());
                return 2;
            }
    }
    for (const char* name : kUpdateFiles) total += SizeOf(std::string(folders[1]) + "\\" + name);
    MakeFolders(kInstallation);
    WriteText(std::string(kInstallation) + "\\qmx.exe", "the product");
    MakeFolders(kDesktop);
    MakeSearchTree("d:\\archive");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER,
                    "software\\microsoft\\windows\\currentversion\\explorer\\shell folders", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(kDesktop),
                   sizeof kDesktop);
    RegCloseKey(key);

    std::printf("the update's 8 files: %llu bytes (%.1f MB); the largest, hh: %llu bytes\n", total,
                total / 1048576.0, SizeOf(std::string(folders[1]) + "\\hh"));
    std::printf("%d runs of each, alternating; medians\n\n", runs);
    std::printf("%-34s %10s %10s %7s %10s %10s %10s\n", "", "unbound", "bound", "ratio", "check",
                "waited", "search");
    const char* const modes[] = {"/D= (no search)", "search (1,440 folders on d: first)"};
    for (int mode = 0; mode < 2; ++mode) {
        Figures figures[2];
        for (int run = 0; run < runs; ++run)
            for (int kind = 0; kind < 2; ++kind) {
                ResetInstallation();
                DeleteFileA(kLog);
                const std::string arguments =
                    std::string("/S /LOG=") + kLog +
                    (mode == 0 ? " /D=" + std::string(kInstallation) : "");
                DWORD exitCode = 0;
                const double seconds =
                    TimedRun(std::string(folders[kind]) + "\\update.exe", arguments, exitCode);
                if (exitCode != 0) {
                    std::fprintf(stderr, "%s ended with %lu:\n%s\n", folders[kind], exitCode,
                                 ReadText(kLog).c_str());
                    return 1;
                }
                const std::string log = ReadText(kLog);
                Figures& kept = figures[kind];
                kept.seconds.push_back(seconds);
                kept.checked.push_back(NumberAfter(log, "update's files checked in ") / 1000.0);
                kept.waited.push_back(NumberAfter(log, "of which the update waited ") / 1000.0);
                kept.searched.push_back(mode == 0 ? 0
                                                  : NumberAfter(log, "searched d: in ") / 1000.0);
            }
        const double unbound = Median(figures[0].seconds);
        const double bound = Median(figures[1].seconds);
        std::printf("%-34s %9.3fs %9.3fs %6.2fx %9.3fs %9.3fs %9.3fs\n", modes[mode], unbound,
                    bound, bound / unbound, Median(figures[1].checked), Median(figures[1].waited),
                    Median(figures[1].searched));
    }
    return 0;
}
