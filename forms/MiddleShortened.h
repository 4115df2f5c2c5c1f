#pragma once
#include <string>

#include "platform/FunctionRef.h"

namespace platform {

// The text as it fits width as measure gives it: whole where it fits, else with its middle
// given way to "...", keeping its start (a path's drive and first folders) and, with two
// thirds of the room, its end (the folder it names).
std::wstring MiddleShortened(const std::wstring& text, int width,
                             FunctionRef<int(const wchar_t* text, int length)> measure);

}  // namespace platform
