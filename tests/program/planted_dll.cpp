// A DLL planted beside a program: on being loaded it leaves "<its own path>.loaded", so a test
// sees which copies the system took.
#include <windows.h>

#include <cstring>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    const char suffix[] = ".loaded";
    char record[MAX_PATH + sizeof suffix];
    DWORD length = GetModuleFileNameA(self, record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    std::memcpy(record + length, suffix, sizeof suffix);
    HANDLE file = CreateFileA(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return TRUE;
}
