// Times the installation search on a generated tree without the product, beside a bare loop of
// the same Win32 calls on the same tree, and reports the heap the search holds at its deepest.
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
#include "forms/Busy.h"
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

// A tree of `fanout` folders per level, `depth` levels deep, one plain file in each folder.
size_t MakeTree(const std::string& folder, int fanout, int depth) {
    size_t entries = 0;
    CreateDirectoryA(folder.c_str(), nullptr);
    HANDLE file = CreateFileA((folder + "\\data.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    ++entries;
    if (depth == 0) return entries;
    for (int i = 0; i < fanout; ++i)
        entries += 1 + MakeTree(folder + "\\dir" + std::to_string(i), fanout, depth - 1);
    return entries;
}

// The same two probes per entry as the search, with nothing around them.
void BareWalk(char* path, size_t length) {
    WIN32_FIND_DATAA found;
    std::memcpy(path + length, "\\qmx.exe", 9);
    HANDLE probe = FindFirstFileA(path, &found);
    if (probe != INVALID_HANDLE_VALUE) FindClose(probe);

    std::memcpy(path + length, "\\*", 3);
    HANDLE listing = FindFirstFileA(path, &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8))
            continue;
        if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
        const size_t name = std::strlen(found.cFileName);
        if (length + 1 + name + 9 > MAX_PATH) continue;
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

}  // namespace

int main() {
    const char kTree[] = "d:\\tree";
    std::printf("Generating the tree on d: ...\n");
    const size_t entries = MakeTree(kTree, 10, 4);
    std::printf("tree: %zu entries, depth 4, no qmx.exe\n", entries);

    const int kRounds = 7;
    std::vector<double> search, bare;
    RunLog log("d:\\bench.log");
    for (int round = 0; round < kRounds + 1; ++round) {
        const double s = Time([&] {
            platform::RunOnWorkThread(
                [&] {
                    SearchResult result;
                    unsigned walked = 0;
                    const DWORD start = GetTickCount();
                    SearchFolder(kTree, result, walked);
                    log.Line({"searched d: in ", std::to_string(GetTickCount() - start), " ms, ",
                              std::to_string(walked), " folders walked"});
                },
                [] { platform::LookAtQueueWhileBusy(); });
        });
        const double b = Time([&] {
            char path[MAX_PATH + 16];
            std::strcpy(path, kTree);
            BareWalk(path, std::strlen(path));
        });
        if (round == 0) continue;  // warms the caches for both
        search.push_back(s);
        bare.push_back(b);
    }
    const double searchMedian = Median(search), bareMedian = Median(bare);
    std::printf("search:    median %.3f s over %d rounds (best %.3f s)\n", searchMedian, kRounds,
                *std::min_element(search.begin(), search.end()));
    std::printf("bare loop: median %.3f s over %d rounds (best %.3f s)\n", bareMedian, kRounds,
                *std::min_element(bare.begin(), bare.end()));
    std::printf("ratio search / bare loop: %.3f (target: within 1.05)\n",
                searchMedian / bareMedian);

    // Memory grows with depth alone: a narrower tree of the same depth needs the same peak.
    MakeTree("d:\\narrow", 5, 4);
    MakeTree("d:\\deep", 2, 8);
    std::printf(
        "peak heap of the search: %zu bytes (10 x 4 tree), %zu bytes (5 x 4), %zu bytes "
        "(2 x 8, twice as deep)\n",
        PeakHeapOfSearch(kTree), PeakHeapOfSearch("d:\\narrow"), PeakHeapOfSearch("d:\\deep"));
    return 0;
}
