#pragma once
#include <windows.h>

#include <exception>
#include <string>
#include <utility>

namespace platform {

// Raised by RegistryKey when a value cannot be read or written; its text is shown to the user.
// Not a std::runtime_error: that one keeps its text in the library's old reference-counted
// string, whose code and its own exceptions would come into the program with it.
class RegistryError : public std::exception {
public:
    explicit RegistryError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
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

    // The text of a string value, cut at its first zero. A missing or empty value, or a key
    // that did not open, gives an empty text; other data raises RegistryError.
    std::wstring ReadString(const std::string& name) const;

    // Writes a REG_SZ value with its terminating zero; raises RegistryError when it fails.
    void WriteString(const std::string& name, const std::string& value) const;

private:
    HKEY key_ = nullptr;
};

}  // namespace platform
