#pragma once

#include <string>

// The program file the file checks read: the shipped 32-bit update.exe, or another copy of it (a
// signed release) named by the environment variable UPDATE_PROGRAM_FILE, as a Unix path.
std::string ProgramFileUnderTest();
