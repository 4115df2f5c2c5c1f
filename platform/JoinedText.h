#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The pieces one after another. One call in place of a chain of operator+, which the compiler
// writes out in full at every place it stands: with many log lines that is kilobytes of code.
std::string Joined(std::initializer_list<std::string_view> pieces);
std::wstring Joined(std::initializer_list<std::wstring_view> pieces);

}  // namespace platform
