#pragma once
#include <windows.h>

#include <string>

// The folder of the program's copy that Windows starts elevated, in the user's temporary
// folder: the user may read and run what it holds and remove it once done, and add one file
// until the elevated instance seals it, but never change its access list or owner, nor add a
// folder. Administrators and the system may do all.

// The copy's file in its folder.
constexpr char kProgramCopyName[] = "update.exe";

// Made with its access list given at once (as the folder is made), so that no other program
// ever holds a handle to it that the list would refuse: 0 or the error.
DWORD MakeProgramCopyFolder(const std::string& folder);

// True when the folder holds nothing but the program's copy.
bool HoldsOnlyTheProgramCopy(const std::string& folder);

// What the elevated instance does first, when it runs from the copy's folder named for its
// ticket: takes the user's leave to add to the folder, then sees that it holds nothing but its
// own program, so that no DLL can be put beside the program while it runs elevated. True when
// that holds, or when the instance runs from any other folder.
bool SealProgramCopyFolder(const std::string& folderName);

// What a run ended by force left in the temporary folder. The folder of a copy that still runs
// is kept: its program cannot be deleted.
void RemoveProgramCopiesLeft();

// The folders' names begin so.
constexpr char kProgramCopyFolderPrefix[] = "skorel-update-";
