#pragma once
#include "platform/FunctionRef.h"

namespace platform {

// Runs the job on a thread of its own while the calling thread calls meanwhile, at once and
// then every intervalMs until the job ends, so that the caller stays free for what it must keep
// doing (looking at its message queue) however long one step of the job blocks. An error that
// escapes the job is raised again here.
void RunOnWorkThread(FunctionRef<void()> job, FunctionRef<void()> meanwhile,
                     unsigned intervalMs = 100);

// For the calling thread while it is called meanwhile: waits up to timeoutMs for the job that
// is running to end. True when it ended in time, or none runs.
bool WaitForRunningWork(unsigned timeoutMs);

}  // namespace platform
