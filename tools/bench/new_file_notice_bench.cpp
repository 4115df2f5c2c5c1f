// How soon a watcher learns of a new file in a folder, by the two ways a Windows program has:
// the folder's change notices (ReadDirectoryChangesW, inotify behind it under Wine) and a poll
// of the folder's listing, as fast as the listing allows. Prints, for each way, the time from
// the file's creation by another thread to the watcher's seeing it, over many files.
//   new_file_notice_bench FOLDER    (made, with 20 files in it, where it is missing)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 200;
constexpr int kOtherFiles = 20;

double NowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Trial {
    std::wstring folder;
    std::wstring name;
    HANDLE watching = nullptr;  // set by the watcher once it looks
    double seenAt = 0;
};

bool Listed(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool listed = false;
    do listed = !lstrcmpW(found.cFileName, name.c_str());
    while (!listed && FindNextFileW(search, &found));
    FindClose(search);
    return listed;
}

DWORD WINAPI PollListing(void* parameter) {
    Trial& trial = *static_cast<Trial*>(parameter);
    SetEvent(trial.watching);
    while (!Listed(trial.folder, trial.name)) {
    }
    trial.seenAt = NowMs();
    return 0;
}

DWORD WINAPI ReadNotices(void* parameter) {
    Trial& trial = *static_cast<Trial*>(parameter);
    HANDLE folder =
        CreateFileW(trial.folder.c_str(), FILE_LIST_DIRECTORY,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    alignas(DWORD) BYTE buffer[4096];
    for (bool first = true;; first = false) {
        ResetEvent(overlapped.hEvent);
        ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                              nullptr, &overlapped, nullptr);
        if (first) SetEvent(trial.watching);
        DWORD size = 0;
        if (!GetOverlappedResult(folder, &overlapped, &size, TRUE)) break;
        for (DWORD at = 0; size;) {
            const auto* notice = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer + at);
            if (std::wstring(notice->FileName, notice->FileNameLength / sizeof(WCHAR)) ==
                trial.name) {
                trial.seenAt = NowMs();
                CloseHandle(overlapped.hEvent);
                CloseHandle(folder);
                return 0;
            }
            if (!notice->NextEntryOffset) break;
            at += notice->NextEntryOffset;
        }
    }
    return 1;
}

void Measure(const char* way, LPTHREAD_START_ROUTINE watch, const std::wstring& folder) {
    std::vector<double> delays;
    for (int file = 0; file < kFiles; ++file) {
        Trial trial;
        trial.folder = folder;
        trial.name = std::wstring(L"new") + std::to_wstring(file);
        trial.watching = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE watcher = CreateThread(nullptr, 0, watch, &trial, 0, nullptr);
        WaitForSingleObject(trial.watching, INFINITE);
        Sleep(5);
        const std::wstring path = folder + L"\\" + trial.name;
        const double createdAt = NowMs();
        CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
        CloseHandle(trial.watching);
        DeleteFileW(path.c_str());
        delays.push_back(trial.seenAt - createdAt);
    }
    std::sort(delays.begin(), delays.end());
    std::printf("%-22s median %6.3f ms, 90th %6.3f ms, slowest %6.3f ms (%d files)\n", way,
                delays[delays.size() / 2], delays[delays.size() * 9 / 10], delays.back(), kFiles);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    wchar_t named[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, named, MAX_PATH);
    const std::wstring folder = named;
    CreateDirectoryW(folder.c_str(), nullptr);
    // As many files as an installation folder holds, for the listing to walk.
    for (int file = 0; file < kOtherFiles; ++file)
        CloseHandle(CreateFileW((folder + L"\\other" + std::to_wstring(file)).c_str(),
                                GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Measure("change notices", ReadNotices, folder);
    Measure("poll of the listing", PollListing, folder);
    return 0;
}
