#include "forms/Busy.h"

#include <windows.h>

#include "forms/Accessible.h"

namespace platform {

namespace {

// A message no one sends: the look finds nothing to take, whatever waits in the queue.
constexpr UINT kNoMessage = WM_APP + 0x3FFF;

}  // namespace

void LookAtQueueWhileBusy() {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    MSG none;
    PeekMessageW(&none, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE | PM_NOYIELD);
    LetInReadersCalls();
}

void EndBusy() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

}  // namespace platform
