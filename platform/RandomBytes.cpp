#include "platform/RandomBytes.h"

#include <windows.h>

#include "platform/DllSearchGuard.h"

namespace platform {
namespace {

using GenerateFunction = BOOLEAN(WINAPI*)(void*, ULONG);

unsigned long long Mixed(unsigned long long value) {
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

void CounterBytes(unsigned char* bytes, size_t count) {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    unsigned long long state = static_cast<unsigned long long>(counter.QuadPart) ^
                               (static_cast<unsigned long long>(now.dwHighDateTime) << 32) ^
                               now.dwLowDateTime ^
                               (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                               GetCurrentThreadId() ^ reinterpret_cast<UINT_PTR>(&counter);
    for (size_t at = 0; at < count; ++at) {
        state = Mixed(state);
        bytes[at] = static_cast<unsigned char>(state >> 56);
    }
}

}  // namespace

void RandomBytes(unsigned char* bytes, size_t count) {
    LoadSystemDll("cryptbase.dll");
    const auto generate = reinterpret_cast<GenerateFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(LoadSystemDll("advapi32.dll"), "SystemFunction036")));
    if (generate && generate(bytes, static_cast<ULONG>(count))) return;
    CounterBytes(bytes, count);
}

}  // namespace platform
