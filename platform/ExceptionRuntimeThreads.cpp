// The few thread primitives that the C++ runtime's exception support calls (the unwinder's
// one-time set-up, its table lock, the exception allocator's lock and the per-thread exception
// state), on Win32 directly. Defining them here keeps the linker from taking them from the
// POSIX thread library, whose thread, condition and lock code comes in with them: a fifth of
// the program file. The program has one thread and starts none; these stay correct for more.
// Linked into the shipped program only (ui/CMakeLists.txt).
#include <pthread.h>
#include <windows.h>

#include <cerrno>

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

enum OnceState : LONG { kNotRun = PTHREAD_ONCE_INIT, kRunning, kDone };

}  // namespace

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

int pthread_once(pthread_once_t* once, void (*function)()) {
    volatile LONG* state = reinterpret_cast<volatile LONG*>(once);
    if (InterlockedCompareExchange(state, kRunning, kNotRun) == kNotRun) {
        function();
        InterlockedExchange(state, kDone);
    } else {
        while (*state != kDone) Sleep(0);
    }
    return 0;
}

// The destructor is not run when a thread ends: only the per-thread exception state uses keys,
// and the one thread that throws lives as long as the program.
int pthread_key_create(pthread_key_t* key, void (*)(void*)) {
    const DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
    *key = index;
    return 0;
}

// TlsGetValue clears the thread's last error; the code that threw may not have read it yet.
void* pthread_getspecific(pthread_key_t key) {
    const DWORD lastError = GetLastError();
    void* value = TlsGetValue(key);
    SetLastError(lastError);
    return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
    return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}

}  // extern "C"
