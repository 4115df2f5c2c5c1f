#include "platform/WorkThread.h"

#include <windows.h>

#include <exception>

namespace platform {

namespace {

struct Work {
    FunctionRef<void()> job;
    std::exception_ptr error;
    HANDLE done;
};

DWORD WINAPI RunWork(void* parameter) {
    Work& work = *static_cast<Work*>(parameter);
    try {
        work.job();
    } catch (...) {
        work.error = std::current_exception();
    }
    SetEvent(work.done);
    return 0;
}

// The end of the job that runs now, while its caller is called meanwhile; only one thread
// runs jobs.
HANDLE runningWorkDone = nullptr;

void RunHere(FunctionRef<void()> job, FunctionRef<void()> meanwhile) {
    meanwhile();
    job();
}

}  // namespace

void RunOnWorkThread(FunctionRef<void()> job, FunctionRef<void()> meanwhile, unsigned intervalMs) {
    // The job's end is told by the job's thread as it returns, not by the thread's own end,
    // which waits for every DLL's goodbye and can take longer than an interval on a busy system.
    Work work{job, nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = work.done ? CreateThread(nullptr, 0, RunWork, &work, 0, nullptr) : nullptr;
    if (!thread) {
        // No thread to be had: the job runs here, as it would have without one.
        if (work.done) CloseHandle(work.done);
        RunHere(job, meanwhile);
        return;
    }
    runningWorkDone = work.done;
    do {
        meanwhile();
    } while (WaitForSingleObject(work.done, intervalMs) == WAIT_TIMEOUT);
    runningWorkDone = nullptr;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(work.done);
    if (work.error) std::rethrow_exception(work.error);
}

bool WaitForRunningWork(unsigned timeoutMs) {
    return !runningWorkDone || WaitForSingleObject(runningWorkDone, timeoutMs) == WAIT_OBJECT_0;
}

}  // namespace platform
