#pragma once

namespace testfiles {

// The update's files as its folder holds them, in the order the update copies them.
inline constexpr const char* kUpdateFiles[] = {"hh",       "h", "qq",          "qmx.pif",
                                               "mark.ico", "q", "reportd.exe", "skorel.exe"};

}  // namespace testfiles
