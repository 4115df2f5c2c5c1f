/*
 * Reads and clears the file renames that Windows keeps in the registry for its next start, and has
 * Wine carry out a restart. A test can thus look at what is pending, restart, and look at the
 * outcome.
 */
#include "tests/support/Restart.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace restart {
namespace {

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

}  // namespace

// Empty when the key or value cannot be read, or the value exceeds the 65536 bytes of the buffer.
std::vector<std::wstring> PendingRenames() {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key)) return names;
    std::wstring data(32768, L'\0');
    DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (!RegQueryValueExW(key, kPendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(&data[0]),
                          &size)) {
        data.resize(size / sizeof(wchar_t));
        for (size_t at = 0; at < data.size();) {
            size_t end = data.find(L'\0', at);
            if (end == std::wstring::npos) end = data.size();
            // An empty name between others is kept, since it marks its partner for deletion; the
            // list's closing null is not. Trailing empty names are dropped below, so a deletion at
            // the end shows only its old name.
            if (end > at || at + 1 < data.size()) names.push_back(data.substr(at, end - at));
            at = end + 1;
        }
        while (!names.empty() && names.back().empty()) names.pop_back();
    }
    RegCloseKey(key);
    return names;
}

void ClearPendingRenames() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key)) return;
    RegDeleteValueW(key, kPendingRenames);
    RegCloseKey(key);
}

void RestartWindows() {
    char command[] = "wineboot.exe -r";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &started));
    // Waits so that the test does not go on halfway through the restart.
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

}  // namespace restart
