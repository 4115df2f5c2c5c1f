#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "platform/RegistryApi.h"

// Direct access to the (Wine) registry, beside the code under test.
namespace testregistry {

extern const char kShellFolders[];  // under HKEY_CURRENT_USER
extern const char kInstallation[];  // under HKEY_CURRENT_CONFIG

struct RawValue {
    DWORD type;
    std::string data;
};

// Writes data exactly as given: no zero is added.
void SetValue(HKEY root, const char* key, const char* name, DWORD type, const std::string& data);
void DeleteValue(HKEY root, const char* key, const char* name);
std::optional<RawValue> ReadValue(HKEY root, const char* key, const char* name);

// The registry calls with every read of a value's data failing: the system will not fail a read
// of data it has just sized.
extern const platform::RegistryApi kFailingDataRead;

// While it lives, the key (created when missing) refuses to be opened again; its access list
// is put back when it goes.
class DeniedKey {
public:
    DeniedKey(HKEY root, const char* key);
    ~DeniedKey();
    DeniedKey(const DeniedKey&) = delete;
    DeniedKey& operator=(const DeniedKey&) = delete;

private:
    HKEY key_ = nullptr;
    std::string savedSecurity_;
};

}  // namespace testregistry
