#pragma once

#include <string>

// The allow-set: system DLLs, and functions of theirs, that Windows XP SP3 (32-bit) has.
namespace windowsxp {

bool HasDll(const std::string& dll);
bool HasFunction(const std::string& dll, const std::string& function);

}  // namespace windowsxp
