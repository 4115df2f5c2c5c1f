#pragma once
#include <string>
#include <string_view>

namespace platform {

// Texts the system gives or takes through its 8-bit functions (paths, the command line) are
// in its ANSI code page, which is Windows-1255 only on a Hebrew system; the program's own
// texts are Windows-1255 everywhere.

std::wstring FromSystemCodePage(std::string_view text);
std::wstring FromCodePage(unsigned codePage, std::string_view text);

// The text in the system's code page. A character the code page has none for is given as '?',
// never as a near match, and lost, when given, is then set.
std::string InSystemCodePage(std::wstring_view text, bool* lost = nullptr);

std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace platform
