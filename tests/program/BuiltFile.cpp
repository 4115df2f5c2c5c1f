/*
 * Converts the path through a function that Wine's kernel32 exports; where that export is missing,
 * or either conversion fails, the Unix path comes back as it was given.
 */
#include "tests/program/BuiltFile.h"

#include <windows.h>

std::string BuiltFile(const char* unixPath) {
    using ToDos = WCHAR*(CDECL*)(const char*);
    auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* dos = toDos ? toDos(unixPath) : nullptr;
    if (!dos) return unixPath;
    char path[MAX_PATH * 2];
    int length = WideCharToMultiByte(CP_ACP, 0, dos, -1, path, sizeof path, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, dos);
    return length > 0 ? path : unixPath;
}
