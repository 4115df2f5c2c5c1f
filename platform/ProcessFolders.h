#pragma once
#include <string>

namespace platform {

// Where the running program and the system keep their files, as the 8-bit functions can open
// them: a name the system's code page cannot give is given by its short alias. Empty when the
// system cannot say.
std::string ProgramFile();
std::string TempFolder();  // with its closing backslash
std::string CurrentFolder();
std::string SystemFolder();

}  // namespace platform
