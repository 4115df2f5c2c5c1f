#pragma once
#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kWindows1255 = 1255;

// The windows' texts are Windows-1255 bytes; they are drawn with the wide-character functions
// so that the Hebrew reads correctly whatever the system's ANSI code page is.
std::wstring FromWindows1255(std::string_view text);

}  // namespace platform
