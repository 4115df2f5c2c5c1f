/*
 * Reads and changes registry values beside the code under test, and makes the registry refuse in
 * two ways: a table of calls whose data reads fail, and a key whose access list is emptied for a
 * while. Writing, deleting and denying go through CreateKey and so leave a missing key created;
 * reading only opens.
 */
#include "tests/support/TestRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace testregistry {

const char kShellFolders[] =
    "software\\microsoft\\windows\\currentversion\\explorer\\shell folders";
const char kInstallation[] = "software\\skorel systems\\skorel";

namespace {

// Opens the key or creates it. After a failure, already reported here, callers get null and must
// test for it; otherwise they close the handle.
HKEY CreateKey(HKEY root, const char* key) {
    HKEY handle = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS)
        << key;
    return handle;
}

LSTATUS WINAPI FailDataRead(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                            LPDWORD size) {
    // A call without a buffer asks only for type and size and gets the real answer, so the failure
    // comes at the second step of a read.
    if (data) return ERROR_MORE_DATA;
    return RegQueryValueExW(key, name, reserved, type, data, size);
}

}  // namespace

// The entries go by position and must keep the order of RegistryApi's members.
const platform::RegistryApi kFailingDataRead = {&RegCreateKeyExA, &FailDataRead, &RegSetValueExA,
                                                &RegCloseKey};

void SetValue(HKEY root, const char* key, const char* name, DWORD type, const std::string& data) {
    HKEY handle = CreateKey(root, key);
    ASSERT_TRUE(handle);
    EXPECT_EQ(RegSetValueExA(handle, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void DeleteValue(HKEY root, const char* key, const char* name) {
    HKEY handle = CreateKey(root, key);
    if (!handle) return;
    // The result is ignored: a value that is already gone is no failure.
    RegDeleteValueA(handle, name);
    RegCloseKey(handle);
}

// Asks for the size first, then for the data. The bytes come back as stored: "abc" written with
// its zero gives 4.
std::optional<RawValue> ReadValue(HKEY root, const char* key, const char* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
    RawValue value{};
    DWORD size = 0;
    std::optional<RawValue> result;
    if (RegQueryValueExA(handle, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        if (RegQueryValueExA(handle, name, nullptr, &value.type,
                             reinterpret_cast<BYTE*>(value.data.data()), &size) == ERROR_SUCCESS)
            result = value;
    }
    RegCloseKey(handle);
    return result;
}

DeniedKey::DeniedKey(HKEY root, const char* key) : key_(CreateKey(root, key)) {
    if (!key_) return;
    DWORD size = 0;
    // With no buffer this call fails but sets size to what the list needs.
    RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
    savedSecurity_.resize(size);
    EXPECT_EQ(RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, savedSecurity_.data(), &size),
              ERROR_SUCCESS);

    // A list that is present but empty grants nobody access, whereas a null list would grant
    // everyone all. Rights are checked when a key is opened, so key_ keeps its own.
    SECURITY_DESCRIPTOR nothingAllowed;
    InitializeSecurityDescriptor(&nothingAllowed, SECURITY_DESCRIPTOR_REVISION);
    ACL emptyList;
    InitializeAcl(&emptyList, sizeof emptyList, ACL_REVISION);
    SetSecurityDescriptorDacl(&nothingAllowed, TRUE, &emptyList, FALSE);
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &nothingAllowed), ERROR_SUCCESS);
}

DeniedKey::~DeniedKey() {
    if (!key_) return;
    // The handle opened before the list was emptied still carries the right to put it back.
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, savedSecurity_.data()),
              ERROR_SUCCESS);
    // The key itself stays, even if the constructor created it.
    RegCloseKey(key_);
}

}  // namespace testregistry
