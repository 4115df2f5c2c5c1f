#include "platform/WorkThread.h"

#include <windows.h>

#include <exception>

namespace platform {

namespace {

struct Work {
    FunctionRef<void()> job;
    std::exception_ptr error;
};

DWORD WINAPI RunWork(void* parameter) {
    Work& work = *static_cast<Work*>(parameter);
    try {
        work.job();
    } catch (...) {
        work.error = std::current_exception();
    }
    return 0;
}

}  // namespace

void RunOnWorkThread(FunctionRef<void()> job, FunctionRef<void()> meanwhile, unsigned intervalMs) {
    Work work{job, nullptr};
    HANDLE thread = CreateThread(nullptr, 0, RunWork, &work, 0, nullptr);
    if (!thread) {
        // No thread to be had: the job runs here, as it would have without one.
        meanwhile();
        job();
        return;
    }
    do {
        meanwhile();
    } while (WaitForSingleObject(thread, intervalMs) == WAIT_TIMEOUT);
    CloseHandle(thread);
    if (work.error) std::rethrow_exception(work.error);
}

}  // namespace platform
