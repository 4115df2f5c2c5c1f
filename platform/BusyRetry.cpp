/*
 * Repeats an operation while it fails with a sharing or lock violation, sleeping longer between
 * tries until a time limit is reached.
 */
#include "platform/BusyRetry.h"

namespace platform {
namespace {

// Pauses double from the first to the last, which then repeats.
constexpr DWORD kFirstPauseMs = 10;
constexpr DWORD kLastPauseMs = 250;

}  // namespace

bool IsBusyError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

DWORD WhileBusy(FunctionRef<DWORD()> operation, DWORD limitMs, DWORD& busyMs) {
    DWORD error = operation();
    if (!IsBusyError(error) || limitMs == 0) return error;
    const DWORD start = GetTickCount();
    DWORD pause = kFirstPauseMs;
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps to zero.
        const DWORD waited = GetTickCount() - start;
        if (!IsBusyError(error) || waited >= limitMs) {
            busyMs += waited;
            return error;
        }
        // The last pause is cut to the time left, so a final try follows it: a limit of 100 gives
        // pauses of about 10, 20, 40 and 30.
        Sleep(pause < limitMs - waited ? pause : limitMs - waited);
        pause = pause * 2 < kLastPauseMs ? pause * 2 : kLastPauseMs;
        error = operation();
    }
}

}  // namespace platform
