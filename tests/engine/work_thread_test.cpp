// The update's long steps run on a thread of their own while the UI thread looks at its queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/WorkThread.h"

namespace {

// The job ends right after a call of meanwhile, well inside an interval, so that a call after
// its end cannot be put down to the two meeting at an interval's end. The times have room for a
// busy machine, which may run the calling thread late but never early.
TEST(RunOnWorkThread, CallsMeanwhileAtOnceAndThenOftenUntilTheJobEnds) {
    constexpr size_t kCallsBeforeTheEnd = 10;
    constexpr DWORD kIntervalMs = 200;
    HANDLE enough = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(enough);
    bool jobDone = false;
    bool calledAfterTheEnd = false;
    std::vector<DWORD> calls;
    const DWORD start = GetTickCount();
    platform::RunOnWorkThread(
        [&] {
            WaitForSingleObject(enough, 30000);
            jobDone = true;
        },
        [&] {
            calls.push_back(GetTickCount() - start);
            if (jobDone) calledAfterTheEnd = true;
            if (calls.size() == kCallsBeforeTheEnd) SetEvent(enough);
        },
        kIntervalMs);
    CloseHandle(enough);

    EXPECT_TRUE(jobDone);
    EXPECT_FALSE(calledAfterTheEnd) << "meanwhile runs only while the job does";
    ASSERT_EQ(calls.size(), kCallsBeforeTheEnd);
    EXPECT_LT(calls.front(), kIntervalMs / 2) << "the first call comes at once";
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_GE(calls[i] - calls[i - 1], kIntervalMs / 2) << "a wait before call " << i;
    EXPECT_LE(calls.back(), 3 * kIntervalMs * (kCallsBeforeTheEnd - 1))
        << "a call about every interval";
}

TEST(RunOnWorkThread, RaisesTheJobsErrorHere) {
    EXPECT_THROW(platform::RunOnWorkThread([] { throw std::runtime_error("failed"); }, [] {}),
                 std::runtime_error);
}

}  // namespace
