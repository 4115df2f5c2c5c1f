#pragma once
#include <windows.h>

#include "platform/FunctionRef.h"

namespace platform {

// Programs open a new or changed file for a moment all the time: the desktop shell reads a new
// program to draw its icon, virus scanners and the search indexer read each new file, a sync
// client uploads what lands in a synced folder. Each such open lasts a fraction of a second, a
// large file's upload a second or two; a program that holds its files (the running product)
// holds them for as long as it runs. So an operation refused for another program's handle is
// tried again, quickly at first and then less often, for up to kBusyLimitMs: long enough for a
// scan, an icon or an upload's start, and short enough that a file really held is told about
// three seconds later, about when Windows Installer and the common installers ask.
constexpr DWORD kBusyLimitMs = 3000;

// True for the refusals another program's handle makes: a sharing or lock violation.
bool IsBusyError(DWORD error);

// Runs the operation until it is not refused as busy, or until limitMs have gone by in pauses:
// gives its last result; busyMs gains the time spent waiting.
DWORD WhileBusy(FunctionRef<DWORD()> operation, DWORD limitMs, DWORD& busyMs);

}  // namespace platform
