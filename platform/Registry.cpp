#include "platform/Registry.h"

#include <algorithm>
#include <vector>

#include "platform/RegistryApi.h"
#include "platform/SystemText.h"

namespace platform {
namespace {

std::string WithName(const char* text, const std::string& name) {
    std::string message = text;
    message.replace(message.find("%s"), 2, name);
    return message;
}

// Win32 refuses a key path with a leading backslash; the wrapper reads it as "from the root".
const char* RelativeToRoot(const std::string& path) {
    return path.c_str() + (!path.empty() && path[0] == '\\' ? 1 : 0);
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

}  // namespace

RegistryKey::RegistryKey(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (CurrentRegistryApi().createKey(root, RelativeToRoot(path), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                       nullptr) == ERROR_SUCCESS)
        key_ = key;
}

RegistryKey::~RegistryKey() {
    if (key_) CurrentRegistryApi().closeKey(key_);
}

// Read wide: the 8-bit call gives a letter the code page lacks as "?".
std::wstring RegistryKey::ReadString(const std::string& name) const {
    if (!key_) return {};
    const RegistryApi& api = CurrentRegistryApi();
    const std::wstring wideName = FromSystemCodePage(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (api.queryValue(key_, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};

    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1);
    DWORD got = size;
    if (api.queryValue(key_, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                       &got) != ERROR_SUCCESS)
        throw RegistryError(WithName("Failed to get data for '%s'", name));
    if (!IsStringType(type)) throw RegistryError(WithName("Invalid data type for '%s'", name));

    // Data need not end in a zero: never look past what was read.
    data[std::min<size_t>(got, size) / sizeof(wchar_t)] = L'\0';
    return data.data();
}

void RegistryKey::WriteString(const std::string& name, const std::string& value) const {
    if (!key_ || CurrentRegistryApi().setValue(
                     key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1)) != ERROR_SUCCESS)
        throw RegistryError(WithName("Failed to set data for '%s'", name));
}

}  // namespace platform
