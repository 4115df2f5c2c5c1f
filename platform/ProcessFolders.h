#pragma once
#include <string>

namespace platform {

// Where the running program and the system keep their files, as the 8-bit functions name
// them; empty when the system cannot say.
std::string ProgramFile();
std::string TempFolder();  // with its closing backslash
std::string SystemFolder();

}  // namespace platform
