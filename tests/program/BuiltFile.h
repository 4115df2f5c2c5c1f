#pragma once

#include <string>

// A file the build made, named by its Unix path (the build passes them in as definitions).
// Wine names it for Win32; with no drive mapping the build folder that is a \\?\unix\ path.
std::string BuiltFile(const char* unixPath);
