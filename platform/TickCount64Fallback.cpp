// The thread runtime that the C++ library links in statically calls GetTickCount64 through
// its import pointer. Windows XP's kernel32 has no such function, and a program importing it
// does not start there. Defining the import pointer here keeps the linker from taking the
// kernel32 import: calls go to the real function where the system has it, and to a widened
// GetTickCount otherwise. Linked into each shipped program (cmake/WindowsProgram.cmake).
#include <windows.h>

namespace {

using TickCount64Function = ULONGLONG(WINAPI*)();

// GetTickCount wraps after 49.7 days; counting the wraps makes it 64-bit. The program has one
// thread, so plain statics do.
ULONGLONG WidenedTickCount() {
    static DWORD last = 0;
    static ULONGLONG wraps = 0;
    DWORD now = GetTickCount();
    if (now < last) wraps += 0x100000000ULL;
    last = now;
    return wraps + now;
}

ULONGLONG WINAPI TickCount64() {
    // Through a plain function pointer type, as GetProcAddress's type tells nothing of the real
    // one.
    static TickCount64Function system =
        reinterpret_cast<TickCount64Function>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    return system ? system() : WidenedTickCount();
}

}  // namespace

// The name the import library would define: __imp__ + the stdcall-decorated function name.
extern "C" TickCount64Function importedTickCount64 __asm__("__imp__GetTickCount64@0");
TickCount64Function importedTickCount64 = TickCount64;
