#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// The path as the 8-bit file functions can open it, leading to the same file or folder and to
// nothing else: in the system's code page, each component that the code page cannot give
// exactly replaced by its short alias. Empty when such a component has no alias that converts
// exactly (its volume makes no short names), or the path does not exist to be asked.
std::string AnsiPath(std::wstring_view path);

// The same, for a path the program must have in any case (its own folder, the temporary
// folder): where no such form exists, the lossy one, which the 8-bit functions then refuse.
std::string AnsiPathOrLossy(std::wstring_view path);

// The short alias the system gives the last component of the path; a test may set another
// for a volume without short names, which Wine cannot make. nullptr sets the system's again.
using ShortPathFunction = decltype(&GetShortPathNameW);
void SetShortPathForTests(ShortPathFunction function);

}  // namespace platform
