#include "engine/boundary/ProgramCopy.h"

#include "platform/JoinedText.h"
#include "platform/ProcessFolders.h"
#include "platform/Security.h"

namespace {

// OW is the owner, the user who made the folder: listed, it takes the place of the owner's
// leave to change the access list. The folder: list, read, run, add a file, remove itself; its
// files: read, run, remove.
const char kMadeSecurity[] =
    "D:P(A;;0x1300ab;;;OW)(A;OICIIO;0x1300a9;;;OW)(A;OICI;GA;;;BA)(A;OICI;GA;;;SY)";
// The same with no file to add.
const char kSealedSecurity[] =
    "D:P(A;;0x1300a9;;;OW)(A;OICIIO;0x1300a9;;;OW)(A;OICI;GA;;;BA)(A;OICI;GA;;;SY)";

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DWORD MakeProgramCopyFolder(const std::string& folder) {
    const platform::SecurityDescriptor security(kMadeSecurity);
    if (!security.Get()) return GetLastError();
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, security.Get(), FALSE};
    return CreateDirectoryA(folder.c_str(), &attributes) ? 0 : GetLastError();
}

bool HoldsOnlyTheProgramCopy(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(platform::Joined({folder, "\\*"}).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return false;
    bool only = true;
    bool program = false;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const bool isProgram = lstrcmpiA(found.cFileName, kProgramCopyName) == 0 &&
                               !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        program = program || isProgram;
        only = only && isProgram;
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
    return only && program;
}

bool SealProgramCopyFolder(const std::string& folderName) {
    const std::string folder = FolderOf(platform::ProgramFile());
    if (lstrcmpiA(NameOf(folder).c_str(), folderName.c_str()) != 0) return true;
    const platform::SecurityDescriptor security(kSealedSecurity);
    return security.Get() &&
           SetFileSecurityA(folder.c_str(),
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            security.Get()) &&
           HoldsOnlyTheProgramCopy(folder);
}

void RemoveProgramCopiesLeft() {
    const std::string temp = platform::TempFolder();
    WIN32_FIND_DATAA found;
    HANDLE search =
        FindFirstFileA(platform::Joined({temp, kProgramCopyFolderPrefix, "*"}).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string folder = platform::Joined({temp, found.cFileName});
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        DeleteFileA(platform::Joined({folder, "\\", kProgramCopyName}).c_str());
        RemoveDirectoryA(folder.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
