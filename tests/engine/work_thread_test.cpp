// The update's long steps run on a thread of their own while the UI thread looks at its queue.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <vector>

#include "platform/WorkThread.h"

namespace {

TEST(RunOnWorkThread, CallsMeanwhileAtOnceAndThenOftenUntilTheJobEnds) {
    bool jobDone = false;
    bool doneBeforeLastCall = true;
    std::vector<DWORD> calls;
    const DWORD start = GetTickCount();
    platform::RunOnWorkThread(
        [&] {
            Sleep(1500);
            jobDone = true;
        },
        [&] {
            calls.push_back(GetTickCount() - start);
            doneBeforeLastCall = jobDone;
        });

    EXPECT_TRUE(jobDone);
    EXPECT_FALSE(doneBeforeLastCall) << "meanwhile runs only while the job does";
    ASSERT_GE(calls.size(), 10u);
    EXPECT_LT(calls.front(), 50u);
    for (size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i] - calls[i - 1], 200u) << "call " << i;
}

TEST(RunOnWorkThread, RaisesTheJobsErrorHere) {
    EXPECT_THROW(platform::RunOnWorkThread([] { throw std::runtime_error("failed"); }, [] {}),
                 std::runtime_error);
}

}  // namespace
