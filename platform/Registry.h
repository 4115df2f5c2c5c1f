#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>

namespace platform {

// Raised by RegistryKey when a value cannot be read or written; its text is shown to the user.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One registry key, opened for full access (and created when missing) for the life of the
// object. A path that begins with a backslash is taken from the root key.
class RegistryKey {
public:
    RegistryKey(HKEY root, const std::string& path);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool IsOpen() const { return key_ != nullptr; }

    // The text of a string value, cut at its first zero byte. A missing or empty value, or a key
    // that did not open, gives an empty text; other data raises RegistryError.
    std::string ReadString(const std::string& name) const;

    // Writes a REG_SZ value with its terminating zero; raises RegistryError when it fails.
    void WriteString(const std::string& name, const std::string& value) const;

private:
    HKEY key_ = nullptr;
};

}  // namespace platform
