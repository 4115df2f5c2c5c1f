#pragma once
#include <windows.h>

#include <string>

namespace platform {

// A target is replaced whole or not at all: the new bytes go to a file beside it, flushed to
// the disk, which then takes the target's name in one rename. Whatever ends the program or the
// machine meanwhile, the target holds its old bytes or all of the new ones. Every path here is
// in the long form (LongPathOf), so that the file beside never fails where the target fits.

// The file beside the target that takes the new bytes before it takes the target's name, for
// a path in the system's code page. A run ended part way leaves at most this file; the next
// replacement of that target removes it. Where a leftover cannot be removed the next name is
// tried: ".updating", then ".updating2" on to ".updating9".
std::string PendingFileOf(const std::string& target, int attempt = 1);
constexpr int kPendingFileNames = 9;

// The update's bytes: a file open for reading, read from its start, whose time of writing the
// new file carries.
using NewBytes = HANDLE;

// Opens a source: shared for reading, so that another reader does not fail.
HANDLE OpenSource(const std::wstring& source);

// 0 when the target may be replaced or is missing; ERROR_SHARING_VIOLATION when another
// program has it open in any way, also one that lets others read and write it, as a DOS
// program's deny-none open does; else why this process may not write it (a read-only mark is
// no refusal: it is cleared for the rename and set again after it).
DWORD RefusalOf(const std::wstring& target);

// True when the target holds exactly these bytes, also while another program reads it. A
// file is read from its start and left there.
bool HoldsSameBytes(NewBytes bytes, const std::wstring& target);

// Writes the bytes beside the target, with its hidden and system marks and its access list.
// A leftover that cannot be removed makes another name be used. 0, with beside naming the
// file, or the error; when no name could be cleared, beside names the file in the way.
DWORD WriteBeside(NewBytes bytes, const std::wstring& target, std::wstring& beside);

// Clears a file's read-only, hidden and system marks. A link or a folder by that name is left
// as it is, and what it leads to too.
void ClearMarks(const std::wstring& path);

// What the target's access list says of its own, and its hidden and system marks, carried onto
// the file beside it; nothing for a target that is not there.
void CarryWhatTheTargetHad(const std::wstring& target, const std::wstring& beside);

// The file beside takes the target's name now, with the target's read-only mark.
DWORD TakeTargetsName(const std::wstring& beside, const std::wstring& target);

// The same at the next start of Windows, by the system: added only where the list lacks it.
DWORD TakeTargetsNameAtRestart(const std::wstring& beside, const std::wstring& target);

// Removes a file beside that is not to take its target's name, unless a rename pending for
// the next start of Windows names it.
void RemoveBeside(const std::wstring& beside);

}  // namespace platform
