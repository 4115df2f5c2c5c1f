// Times the installation search on generated trees without the product, beside a bare loop of
// the Win32 calls of the plain walk (every entry searched like a folder) on the same trees, and
// reports the heap the search holds at its deepest.
// The search is timed as the update runs it: on its work thread, the calling thread looking at
// its queue meanwhile, the folders counted and the drive's line written to a run log.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/InstallSearch.h"
#include "engine/RunLog.h"
#include "engine/SearchProgress.h"
#include "forms/Busy.h"
#include "platform/FileSearch.h"
#include "platform/WorkThread.h"

namespace {

size_t liveBytes = 0;
size_t peakBytes = 0;
bool counting = false;

void* CountedAlloc(size_t size) {
    void* block = std::malloc(size + sizeof(size_t));
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    if (counting) peakBytes = std::max(peakBytes, liveBytes += size);
    return static_cast<size_t*>(block) + 1;
}

void CountedFree(void* pointer) {
    if (!pointer) return;
    size_t* block = static_cast<size_t*>(pointer) - 1;
    if (counting) liveBytes -= std::min(liveBytes, *block);
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, size_t) noexcept { CountedFree(pointer); }

namespace {

void MakeFile(const std::string& path) {
    CloseHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// A tree of `fanout` folders per level, `depth` levels deep, one plain file in each folder.
size_t MakeTree(const std::string& folder, int fanout, int depth) {
    size_t entries = 0;
    CreateDirectoryA(folder.c_str(), nullptr);
    MakeFile(folder + "\\data.txt");
    ++entries;
    if (depth == 0) return entries;
    for (int i = 0; i < fanout; ++i)
        entries += 1 + MakeTree(folder + "\\dir" + std::to_string(i), fanout, depth - 1);
    return entries;
}

// Numbers of a fixed sequence, so that every run builds the same tree.
class Numbers {
public:
    unsigned Below(unsigned bound) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) % bound;
    }

private:
    unsigned state_ = 20240601u;
};

const char* const kFileEndings[] = {".dll", ".txt", ".dat", ".exe", ".ini", ".xml", ".mui", ".js"};

// Plain files of names 5 to 20 characters long.
size_t MakeFiles(const std::string& folder, unsigned count, Numbers& numbers) {
    for (unsigned i = 0; i < count; ++i)
        MakeFile(folder + "\\" + std::string(1 + numbers.Below(12), 'f') + std::to_string(i) +
                 kFileEndings[numbers.Below(8)]);
    return count;
}

// Ordinary folders: 2 to 12 plain files each (7 on average), fewer folders the deeper.
size_t MakeOrdinaryFolders(const std::string& folder, int depth, Numbers& numbers) {
    static const unsigned kMostFoldersAtDepth[] = {9, 7, 6, 5, 4, 3, 0};
    CreateDirectoryA(folder.c_str(), nullptr);
    size_t entries = MakeFiles(folder, 2 + numbers.Below(11), numbers);
    const unsigned folders = numbers.Below(kMostFoldersAtDepth[depth] + 1);
    for (unsigned i = 0; i < folders; ++i)
        entries +=
            1 + MakeOrdinaryFolders(folder + "\\Folder " + std::to_string(i), depth + 1, numbers);
    return entries;
}

// A chain of folders whose last one is `length` characters long, a file or two at each level.
size_t MakeDeepPath(std::string folder, size_t length, Numbers& numbers) {
    CreateDirectoryA(folder.c_str(), nullptr);
    size_t entries = 1;
    while (folder.size() < length) {
        const size_t room = length - folder.size() - 1;
        const std::string name =
            room > 40 ? "node_modules\\package-" + std::to_string(room) : std::string(room, 'p');
        for (size_t slash = name.find('\\'); slash != std::string::npos;
             slash = name.find('\\', slash + 1), ++entries)
            CreateDirectoryA((folder + "\\" + name.substr(0, slash)).c_str(), nullptr);
        folder += "\\" + name;
        CreateDirectoryA(folder.c_str(), nullptr);
        entries += 1 + MakeFiles(folder, 1 + numbers.Below(2), numbers);
    }
    return entries;
}

// Shaped like a system drive, where plain files outnumber folders several times over: ordinary
// folders of a few files each, a wide folder of plain files and one of folders (as Windows keeps
// its system files and its side-by-side assemblies), and package folders nested until their
// paths come near the limit, some of them so near that a folder can be listed but not tested.
size_t MakeDiskLikeTree(const std::string& root) {
    Numbers numbers;
    CreateDirectoryA(root.c_str(), nullptr);
    size_t entries = 0;
    for (int i = 0; i < 8; ++i)
        entries += 1 + MakeOrdinaryFolders(root + "\\Program " + std::to_string(i), 0, numbers);

    const std::string system = root + "\\System32";
    CreateDirectoryA(system.c_str(), nullptr);
    entries += 1 + MakeFiles(system, 3000, numbers);
    const std::string assemblies = root + "\\WinSxS";
    CreateDirectoryA(assemblies.c_str(), nullptr);
    entries += 1;
    for (int i = 0; i < 1000; ++i) {
        const std::string assembly =
            assemblies + "\\x86_microsoft-windows-component-" + std::to_string(i) + "_6.1.7601";
        CreateDirectoryA(assembly.c_str(), nullptr);
        entries += 1 + MakeFiles(assembly, 1 + numbers.Below(4), numbers);
    }
    const std::string projects = root + "\\Projects";
    CreateDirectoryA(projects.c_str(), nullptr);
    entries += 1;
    for (const size_t length : {230u, 249u, 251u, 252u, 254u, 257u, 259u})
        entries += MakeDeepPath(projects + "\\app" + std::to_string(length), length, numbers);
    return entries;
}

// The calls of the plain walk, with nothing around them: for each entry, the file
// test of entry + "\qmx.exe", then the listing of entry + "\*", each made only where its path
// keeps within the limit.
void BareWalk(char* path, size_t length) {
    WIN32_FIND_DATAA found;
    if (length + 8 <= platform::kMaxAnsiPathLength) {
        std::memcpy(path + length, "\\qmx.exe", 9);
        HANDLE probe = FindFirstFileA(path, &found);
        if (probe != INVALID_HANDLE_VALUE) FindClose(probe);
    }
    if (length + 2 > platform::kMaxAnsiPathLength) return;
    std::memcpy(path + length, "\\*", 3);
    HANDLE listing = FindFirstFileA(path, &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8))
            continue;
        if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
        const size_t name = std::strlen(found.cFileName);
        path[length] = '\\';
        std::memcpy(path + length + 1, found.cFileName, name + 1);
        BareWalk(path, length + 1 + name);
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

template <typename Walk>
double Time(Walk walk) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    walk();
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// The processor time the calling thread has used, in seconds: on a machine that others share,
// it varies far less from run to run than the time on the clock.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return double((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                      time.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

size_t PeakHeapOfSearch(const std::string& folder) {
    liveBytes = peakBytes = 0;
    counting = true;
    SearchResult result;
    SearchFolder(folder, result);
    counting = false;
    return peakBytes;
}

struct Tree {
    const char* name;
    const char* folder;
    const char* target;
    size_t entries;
    std::vector<double> search, bare, searchThread, bareThread;
};

// The search as the update runs it: on its work thread, telling where it is, this one looking
// at its queue and taking what the status window would show; thread receives the processor
// time of the work thread.
double TimeSearch(const char* folder, RunLog& log, double& thread) {
    SearchProgress progress;
    auto folderWalked = [&](const std::wstring& walkedFolder, unsigned walkedOnDrive) {
        progress.FolderWalked(walkedFolder, walkedOnDrive);
    };
    std::wstring shown;
    unsigned shownCount = 0;
    return Time([&] {
        platform::RunOnWorkThread(
            [&] {
                SearchResult result;
                unsigned walked = 0;
                const DWORD start = GetTickCount();
                const double started = ThreadSeconds();
                SearchFolder(folder, result, walked, folderWalked);
                thread = ThreadSeconds() - started;
                log.Line({"searched ", folder, " in ", std::to_string(GetTickCount() - start),
                          " ms, ", std::to_string(walked), " folders walked"});
            },
            [&] {
                platform::LookAtQueueWhileBusy();
                progress.Take(shown, shownCount);
            });
    });
}

double TimeBareWalk(const char* folder) {
    return Time([&] {
        char path[2 * MAX_PATH + 16];
        std::strcpy(path, folder);
        BareWalk(path, std::strlen(path));
    });
}

}  // namespace

int main() {
    std::printf("Generating the trees on d: ...\n");
    Tree trees[] = {{"disk-like", "d:\\disk", " (target: at most 0.30)", 0, {}, {}, {}, {}},
                    {"10 x 4, one file each", "d:\\tree", "", 0, {}, {}, {}, {}}};
    const double made = Time([&] { trees[0].entries = MakeDiskLikeTree(trees[0].folder); });
    trees[1].entries = MakeTree(trees[1].folder, 10, 4);
    std::printf("disk-like tree made in %.1f s; no tree holds qmx.exe\n", made);

    // Rounds take turns between the trees and the walks, so that a busy spell of the machine
    // falls on all of them alike.
    const int kRounds = 3;
    RunLog log("d:\\bench.log");
    for (int round = 0; round < kRounds + 1; ++round) {
        for (Tree& tree : trees) {
            double searchThread = 0;
            const double s = TimeSearch(tree.folder, log, searchThread);
            const double bareStarted = ThreadSeconds();
            const double b = TimeBareWalk(tree.folder);
            const double bareThread = ThreadSeconds() - bareStarted;
            if (round == 0) continue;  // warms the caches for both
            tree.search.push_back(s);
            tree.bare.push_back(b);
            tree.searchThread.push_back(searchThread);
            tree.bareThread.push_back(bareThread);
        }
    }
    for (const Tree& tree : trees) {
        const double search = Median(tree.search), bare = Median(tree.bare);
        std::printf(
            "%s, %zu entries: search median %.3f s, bare loop of the walk's calls median %.3f s, "
            "over %d rounds: ratio %.3f%s\n",
            tree.name, tree.entries, search, bare, kRounds, search / bare, tree.target);
    }
    for (const Tree& tree : trees) {
        const double search = Median(tree.searchThread), bare = Median(tree.bareThread);
        std::printf(
            "%s: processor time of the search's thread median %.3f s, of the bare loop "
            "median %.3f s: ratio %.3f\n",
            tree.name, search, bare, search / bare);
    }

    // Memory grows with depth, not width: each folder on the walk's path keeps a bounded part
    // of its listing, so a folder ten times wider needs no more.
    MakeTree("d:\\narrow", 5, 4);
    MakeTree("d:\\deep", 2, 8);
    MakeTree("d:\\wide", 300, 1);
    MakeTree("d:\\wider", 3000, 1);
    std::printf(
        "peak heap of the search: %zu bytes (disk-like), %zu bytes (10 x 4 tree), %zu bytes "
        "(5 x 4), %zu bytes (2 x 8, twice as deep), %zu bytes (300 x 1), %zu bytes (3000 x 1)\n",
        PeakHeapOfSearch(trees[0].folder), PeakHeapOfSearch(trees[1].folder),
        PeakHeapOfSearch("d:\\narrow"), PeakHeapOfSearch("d:\\deep"), PeakHeapOfSearch("d:\\wide"),
        PeakHeapOfSearch("d:\\wider"));
    return 0;
}
