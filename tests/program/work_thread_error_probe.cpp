// Built with the shipped program's own exception runtime pieces (its thread primitives and
// per-thread exception state), not the POSIX thread library the tests link: errors raised on
// work threads, as the update's search and copies run, must reach the calling thread intact and
// leave nothing behind when each thread ends. Exit code 0 when they do (see the test).
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/WorkThread.h"

namespace {

constexpr int kRounds = 300;
const char kText[] = "failed on the work thread";

// The heap blocks in use: a thread's state left behind shows as one more per thread.
int BlocksInUse() {
    PROCESS_HEAP_ENTRY entry = {};
    int blocks = 0;
    HeapLock(GetProcessHeap());
    while (HeapWalk(GetProcessHeap(), &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) ++blocks;
    HeapUnlock(GetProcessHeap());
    return blocks;
}

// Each round a work thread raises an error; the number that arrived here as raised.
int RaiseOnWorkThreads() {
    int arrived = 0;
    for (int round = 0; round < kRounds; ++round) {
        try {
            platform::RunOnWorkThread([] { throw std::runtime_error(kText); }, [] {}, 1);
        } catch (const std::runtime_error& error) {
            if (std::string(error.what()) == kText) ++arrived;
        }
    }
    return arrived;
}

}  // namespace

int main() {
    if (RaiseOnWorkThreads() != kRounds) return 2;
    const int before = BlocksInUse();
    if (RaiseOnWorkThreads() != kRounds) return 2;
    if (BlocksInUse() - before >= kRounds / 2) return 3;
    if (std::uncaught_exceptions() != 0) return 4;
    return 0;
}
