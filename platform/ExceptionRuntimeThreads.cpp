// The few thread primitives that the C++ runtime's exception support calls (the unwinder's
// one-time set-up, its table lock, the exception allocator's lock) and its per-thread exception
// state, on Win32 directly. Defining them here keeps the linker from taking them from the
// POSIX thread library, whose thread, condition and lock code comes in with them: a fifth of
// the program file; the runtime's own per-thread state would bring the emulated thread-local
// storage with it. They serve the UI thread and the work threads alike.
// Linked into the shipped program only (ui/CMakeLists.txt).
#include <pthread.h>
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <exception>

#include <cxxabi.h>

// The toolchain's own layout of the per-thread exception state, read from its library by the
// build (tools/eh-globals-layout).
#include "ToolchainEhGlobals.h"

namespace {

// A mutex holds its critical section's address, or one of the static initialisers (normal,
// error-checking, recursive: -1 to -3) until first used. A critical section is recursive, which
// serves all three for code that uses them rightly.
const pthread_mutex_t kUnmadeMutex = PTHREAD_MUTEX_INITIALIZER;

bool IsMade(pthread_mutex_t mutex) {
    return mutex != PTHREAD_MUTEX_INITIALIZER && mutex != PTHREAD_ERRORCHECK_MUTEX_INITIALIZER &&
           mutex != PTHREAD_RECURSIVE_MUTEX_INITIALIZER;
}

CRITICAL_SECTION* NewCriticalSection() {
    auto* section =
        static_cast<CRITICAL_SECTION*>(HeapAlloc(GetProcessHeap(), 0, sizeof(CRITICAL_SECTION)));
    if (section) InitializeCriticalSection(section);
    return section;
}

void FreeCriticalSection(CRITICAL_SECTION* section) {
    DeleteCriticalSection(section);
    HeapFree(GetProcessHeap(), 0, section);
}

// The critical section of a mutex, made on first use when the mutex was initialised statically.
CRITICAL_SECTION* SectionOf(pthread_mutex_t* mutex) {
    const pthread_mutex_t seen = *static_cast<volatile pthread_mutex_t*>(mutex);
    if (IsMade(seen)) return reinterpret_cast<CRITICAL_SECTION*>(seen);
    CRITICAL_SECTION* made = NewCriticalSection();
    if (!made) return nullptr;
    void* const before = InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(mutex),
                                                           made, reinterpret_cast<void*>(seen));
    if (before == reinterpret_cast<void*>(seen)) return made;
    FreeCriticalSection(made);  // another thread made it first
    return static_cast<CRITICAL_SECTION*>(before);
}

// A once-control holds PTHREAD_ONCE_INIT, the id of the thread that runs its function now, or
// this: Windows numbers its threads in fours, from four on.
constexpr LONG kOnceDone = 1;
static_assert(PTHREAD_ONCE_INIT == 0, "a once-control not yet run holds no thread's id");

// The thread-local slot of the exception state, taken on first use by whichever thread comes
// first.
volatile LONG exceptionStateSlot = TLS_OUT_OF_INDEXES;

DWORD ExceptionStateSlot() {
    if (exceptionStateSlot != static_cast<LONG>(TLS_OUT_OF_INDEXES)) return exceptionStateSlot;
    const DWORD taken = TlsAlloc();
    if (taken == TLS_OUT_OF_INDEXES) std::terminate();
    const LONG before = InterlockedCompareExchange(&exceptionStateSlot, taken, TLS_OUT_OF_INDEXES);
    if (before == static_cast<LONG>(TLS_OUT_OF_INDEXES)) return taken;
    TlsFree(taken);  // another thread took one first
    return before;
}

// Called by the system as each thread ends (a TLS callback): the ending thread's exception
// state goes with it.
void NTAPI FreeExceptionState(void*, DWORD reason, void*) {
    if (reason != DLL_THREAD_DETACH || exceptionStateSlot == static_cast<LONG>(TLS_OUT_OF_INDEXES))
        return;
    if (void* state = TlsGetValue(exceptionStateSlot)) HeapFree(GetProcessHeap(), 0, state);
}

}  // namespace

// In the program's list of TLS callbacks, which the linker keeps whole.
extern "C" __attribute__((section(".CRT$XLF"), used))
const PIMAGE_TLS_CALLBACK kFreeExceptionStateAtThreadEnd = FreeExceptionState;

// The calling thread's exception state as the C++ ABI lays it out: the exceptions being handled
// and the count of those thrown and not yet caught.
struct __cxxabiv1::__cxa_eh_globals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

static_assert(sizeof(__cxxabiv1::__cxa_eh_globals) == kToolchainEhGlobalsSize,
              "the toolchain's per-thread exception state has another size");
static_assert(offsetof(__cxxabiv1::__cxa_eh_globals, uncaughtExceptions) ==
                  kToolchainUncaughtExceptionsOffset,
              "the toolchain keeps its count of uncaught exceptions elsewhere");

namespace __cxxabiv1 {

extern "C" {

// TlsGetValue clears the thread's last error; the code that threw may not have read it yet.
__cxa_eh_globals* __cxa_get_globals() noexcept {
    const DWORD lastError = GetLastError();
    const DWORD slot = ExceptionStateSlot();
    auto* state = static_cast<__cxa_eh_globals*>(TlsGetValue(slot));
    if (!state) {
        state = static_cast<__cxa_eh_globals*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(__cxa_eh_globals)));
        if (!state || !TlsSetValue(slot, state)) std::terminate();
    }
    SetLastError(lastError);
    return state;
}

__cxa_eh_globals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

}  // extern "C"

}  // namespace __cxxabiv1

extern "C" {

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*) {
    CRITICAL_SECTION* section = NewCriticalSection();
    if (!section) return ENOMEM;
    *mutex = reinterpret_cast<pthread_mutex_t>(section);
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* mutex) {
    if (IsMade(*mutex)) FreeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(*mutex));
    *mutex = kUnmadeMutex;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    CRITICAL_SECTION* section = SectionOf(mutex);
    if (!section) return ENOMEM;
    EnterCriticalSection(section);
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
    LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(*mutex));
    return 0;
}

// A function that throws has not run: the next call runs it again. A call from within the
// function itself (on its own thread) returns at once rather than wait for itself.
int pthread_once(pthread_once_t* once, void (*function)()) {
    volatile LONG* state = reinterpret_cast<volatile LONG*>(once);
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    for (;;) {
        const LONG seen = InterlockedCompareExchange(state, self, PTHREAD_ONCE_INIT);
        if (seen == PTHREAD_ONCE_INIT) break;
        if (seen == kOnceDone || seen == self) return 0;
        Sleep(1);  // another thread runs it
    }
    try {
        function();
    } catch (...) {
        InterlockedExchange(state, PTHREAD_ONCE_INIT);
        throw;
    }
    InterlockedExchange(state, kOnceDone);
    return 0;
}

}  // extern "C"
