/*
 * Keeps one process-wide pointer to the registry calls in use, which a scoped object swaps and its
 * destructor puts back.
 */
#include "platform/RegistryApi.h"

namespace platform {
namespace {

const RegistryApi kSystemApi = {&RegCreateKeyExA, &RegQueryValueExW, &RegSetValueExA, &RegCloseKey};
const RegistryApi* current = &kSystemApi;

}  // namespace

const RegistryApi& CurrentRegistryApi() { return *current; }

// Only the address is kept, so the replacement must outlive this object; nested ones must end in
// reverse order.
ScopedRegistryApi::ScopedRegistryApi(const RegistryApi& replacement) : previous_(current) {
    current = &replacement;
}

ScopedRegistryApi::~ScopedRegistryApi() { current = previous_; }

}  // namespace platform
