#pragma once
#include <windows.h>

namespace platform {

// The Win32 registry calls the registry wrapper makes, gathered so that a test can replace one
// of them to produce a failure the system will not give on demand.
struct RegistryApi {
    decltype(&RegCreateKeyExA) createKey;
    decltype(&RegQueryValueExW) queryValue;
    decltype(&RegSetValueExA) setValue;
    decltype(&RegCloseKey) closeKey;
};

const RegistryApi& CurrentRegistryApi();

// Replaces the registry calls for as long as it lives.
class ScopedRegistryApi {
public:
    explicit ScopedRegistryApi(const RegistryApi& replacement);
    ~ScopedRegistryApi();
    ScopedRegistryApi(const ScopedRegistryApi&) = delete;
    ScopedRegistryApi& operator=(const ScopedRegistryApi&) = delete;

private:
    const RegistryApi* previous_;
};

}  // namespace platform
