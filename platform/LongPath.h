#pragma once
#include <string>

namespace platform {

// The path in the system's code page as the wide functions take it beyond MAX_PATH: made full
// first (the "\\?\" form turns the system's own normalising off), then "\\?\C:\..." or, for a
// share, "\\?\UNC\server\share\...". Empty when the system cannot make it full.
std::wstring LongPathOf(const std::string& path);

// The long form's path as people write it: "C:\..." or "\\server\share\...".
std::wstring PlainPathOf(const std::wstring& longPath);

// The same path as the system's rename list names it: "\??\C:\...".
std::wstring NativePathOf(const std::wstring& longPath);

// A path as the rename list names it ("\??\C:\...", "\??\UNC\...") in the long form.
std::wstring LongPathOfNative(const std::wstring& nativePath);

// True for a share or a drive mapped to one: other PCs may hold its files, and the system
// schedules no rename there.
bool IsOnNetwork(const std::wstring& longPath);

}  // namespace platform
