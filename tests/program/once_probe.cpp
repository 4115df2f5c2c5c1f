// Built with the shipped program's own thread primitives: pthread_once, which the unwinder's
// set-up calls, must run its function again after it threw, return at once to a call from
// within its own function, and hold a second thread until the first has run it. Exit code 0
// when it does; else the number of the case that failed.
#include <pthread.h>
#include <windows.h>

#include <stdexcept>

namespace {

pthread_once_t throwsFirst = PTHREAD_ONCE_INIT;
int throwsFirstRuns = 0;
void ThrowOnFirstRun() {
    if (++throwsFirstRuns == 1) throw std::runtime_error("first run");
}

pthread_once_t recursive = PTHREAD_ONCE_INIT;
int recursiveRuns = 0;
void CallItselfAgain() {
    ++recursiveRuns;
    pthread_once(&recursive, CallItselfAgain);
}

pthread_once_t slow = PTHREAD_ONCE_INIT;
volatile LONG slowDone = 0;
void RunSlowly() {
    Sleep(300);
    InterlockedExchange(&slowDone, 1);
}

DWORD WINAPI RunSlowOnce(void*) {
    pthread_once(&slow, RunSlowly);
    return 0;
}

}  // namespace

int main() {
    bool thrown = false;
    try {
        pthread_once(&throwsFirst, ThrowOnFirstRun);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    pthread_once(&throwsFirst, ThrowOnFirstRun);
    pthread_once(&throwsFirst, ThrowOnFirstRun);
    if (!thrown || throwsFirstRuns != 2) return 1;

    pthread_once(&recursive, CallItselfAgain);
    if (recursiveRuns != 1) return 2;

    HANDLE first = CreateThread(nullptr, 0, RunSlowOnce, nullptr, 0, nullptr);
    Sleep(50);
    pthread_once(&slow, RunSlowly);
    const bool heldUntilRun = slowDone == 1;
    WaitForSingleObject(first, INFINITE);
    CloseHandle(first);
    return heldUntilRun ? 0 : 3;
}
