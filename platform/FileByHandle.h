#pragma once
#include <windows.h>

#include <string>

namespace platform {

// What the system does to an open file through its handle, not by its name: the name may lead
// elsewhere by the time a second call looks it up. Through ntdll where Windows XP has no call
// of kernel32's for it.

// The path by which the system knows the open file or folder, as "\\?\X:\..." or
// "\\?\UNC\..."; empty where the system cannot say (Windows XP).
std::wstring FinalPathOf(HANDLE object);

// The reparse tag of a handle opened on a reparse point itself; false when it cannot be read.
bool ReparseTagOf(HANDLE object, DWORD& tag);

// The open file takes the name in the open folder, replacing a file of that name when replace
// is set: 0 or the error. The file needs DELETE access.
DWORD RenameWithin(HANDLE file, HANDLE folder, const std::wstring& name, bool replace);

// The open file is removed once its last handle closes (DELETE access): 0 or the error.
DWORD RemoveOpenFile(HANDLE file);

// True when the open file or folder lies on a share or a drive mapped to one, as its volume's
// device says.
bool IsOnNetworkVolume(HANDLE object);

// The file's marks, as GetFileAttributes gives them, or INVALID_FILE_ATTRIBUTES.
DWORD MarksOf(HANDLE file);

// Sets the file's marks (FILE_WRITE_ATTRIBUTES access), of those a program may set; 0 for none.
// 0 or the error.
DWORD SetMarksOf(HANDLE file, DWORD marks);

// The size and time of last writing of a file, read from its folder's entry: a file that
// another program holds sharing nothing can still be looked at so.
bool SizeAndTimeOf(const std::wstring& path, ULONGLONG& size, FILETIME& written);

}  // namespace platform
