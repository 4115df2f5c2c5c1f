#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The system's own text for an error code, in the system's language, without the line break it
// ends in; empty when the system has none.
std::wstring SystemErrorText(DWORD error);

}  // namespace platform
