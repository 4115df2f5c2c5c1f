// Starts as the update program starts: the DLL search guard first, then COM. Then does what
// system code does on its behalf: loads each DLL named on the command line by its bare name,
// and starts each program named there (a name ending in ".exe") with ShellExecuteA.
//   dll_guard_probe [--without-guard] NAME...
// Exit code: 0, or 2 when CoInitialize failed, 3 when a program could not be started.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/DllSearchGuard.h"

namespace {

bool NamesProgram(const std::string& name) {
    return name.size() > 4 && lstrcmpiA(name.c_str() + name.size() - 4, ".exe") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--without-guard") == 0)
        first = 2;
    else
        platform::RestrictDllSearchToSystemFolder();

    if (FAILED(CoInitialize(nullptr))) return 2;
    int result = 0;
    for (int i = first; i < argc; ++i) {
        if (!NamesProgram(argv[i])) {
            LoadLibraryA(argv[i]);  // the planted DLL's record tells what was taken
            continue;
        }
        HINSTANCE started =
            ShellExecuteA(nullptr, "open", argv[i], " -w 30 -k 10", nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<INT_PTR>(started) <= 32) result = 3;
    }
    CoUninitialize();
    return result;
}
