#include "engine/boundary/HeldPath.h"

#include "platform/JoinedText.h"
#include "platform/LongPath.h"
#include "platform/WholeFileReplace.h"

namespace platform {
namespace {

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | READ_CONTROL | FILE_READ_ATTRIBUTES;
constexpr DWORD kOpenAsItIs = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// From Windows Vista on, as the elevated instance is: looked up, so the program starts on XP.
template <typename Function>
Function Kernel32Function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

struct AttributeTag {
    DWORD attributes;
    DWORD reparseTag;
};

bool ReparseTagOf(HANDLE object, DWORD& tag) {
    using InformationFunction = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);
    const auto information = Kernel32Function<InformationFunction>("GetFileInformationByHandleEx");
    constexpr int kAttributeTagInfo = 9;
    AttributeTag found = {};
    if (!information || !information(object, kAttributeTagInfo, &found, sizeof found)) return false;
    tag = found.reparseTag;
    return true;
}

// The path by which the system knows the open file, as \\?\X:\..., or empty.
std::string FinalPathOf(HANDLE object) {
    using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
    const auto finalPath = Kernel32Function<FinalPathFunction>("GetFinalPathNameByHandleA");
    char path[MAX_PATH * 2] = "";
    const DWORD length = finalPath ? finalPath(object, path, sizeof path, 0) : 0;
    return length && length < sizeof path ? std::string(path, length) : std::string();
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

DWORD WriteAndFlush(HANDLE file, const std::string& content, const FILETIME* written) {
    const DWORD size = static_cast<DWORD>(content.size());
    DWORD done = 0;
    if (!WriteFile(file, content.data(), size, &done, nullptr)) return GetLastError();
    if (done != size) return ERROR_HANDLE_DISK_FULL;
    if (written) SetFileTime(file, nullptr, nullptr, written);
    return FlushFileBuffers(file) ? 0 : GetLastError();
}

// The new file is made here, never found: CREATE_NEW fails on anything already in its place,
// a link included, which is not followed. One link, and the path the system gives for it is
// the held folder's: no hard link into another file, no folder between. It takes the target's
// own access entries while it is open and shared with nobody, so no other program can open it
// with what the folder alone would grant. carryFrom: null, or the plain file it replaces.
DWORD WriteNewEntry(HANDLE folder, const std::string& path, const std::string* carryFrom,
                    const std::string& content, const FILETIME* written) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE | READ_CONTROL, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    BY_HANDLE_FILE_INFORMATION information = {};
    std::string folderPath = FinalPathOf(folder);
    // A drive's root ends in its backslash already.
    if (!folderPath.empty() && folderPath.back() != '\\') folderPath += '\\';
    DWORD error = 0;
    if (!GetFileInformationByHandle(file, &information) || information.nNumberOfLinks != 1 ||
        folderPath.size() < 2 ||
        !SameText(FinalPathOf(file),
                  Joined({folderPath, path.substr(path.find_last_of('\\') + 1)})))
        error = ERROR_REPARSE_TAG_MISMATCH;
    if (!error && carryFrom) CarryWhatTheTargetHad(LongPathOf(*carryFrom), LongPathOf(path));
    if (!error) error = WriteAndFlush(file, content, written);
    CloseHandle(file);
    return error;
}

}  // namespace

bool IsLinkOrMountPoint(HANDLE object, const std::string& name) {
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(object, &information)) return true;
    const DWORD byName = GetFileAttributesA(name.c_str());
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return byName == INVALID_FILE_ATTRIBUTES || (byName & FILE_ATTRIBUTE_REPARSE_POINT);
    DWORD tag = 0;
    return !ReparseTagOf(object, tag) || tag == IO_REPARSE_TAG_MOUNT_POINT ||
           tag == IO_REPARSE_TAG_SYMLINK;
}

HeldPath::~HeldPath() { Release(); }

void HeldPath::Release() {
    for (HANDLE folder : folders_) CloseHandle(folder);
    folders_.clear();
    prefix_.clear();
}

DWORD HeldPath::HoldOne(const std::string& path, bool root) {
    // A drive's root is never renamed: its sharing keeps nothing out.
    HANDLE held = CreateFileA(path.c_str(), kFolderAccess,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | (root ? FILE_SHARE_DELETE : 0),
                              nullptr, OPEN_EXISTING, kOpenAsItIs, nullptr);
    if (held == INVALID_HANDLE_VALUE) return GetLastError();
    folders_.push_back(held);
    return IsLinkOrMountPoint(held, path) ? ERROR_REPARSE_TAG_MISMATCH : 0;
}

DWORD HeldPath::Hold(const std::string& folder) {
    Release();
    std::string path = folder.substr(0, 2);
    DWORD error = HoldOne(Joined({path, "\\"}), true);
    for (size_t at = 2; !error && at < folder.size();) {
        size_t end = folder.find('\\', at + 1);
        if (end == std::string::npos) end = folder.size();
        path += folder.substr(at, end - at);
        at = end;
        error = HoldOne(path, false);
    }
    if (error) {
        Release();
        return error;
    }
    prefix_ = Joined({path, "\\"});
    return 0;
}

HANDLE HeldPath::OpenEntry(const std::string& name, DWORD access) const {
    return CreateFileA(Joined({prefix_, name}).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, kOpenAsItIs, nullptr);
}

bool HeldPath::HoldsPlainFile(const std::string& name) const {
    HANDLE entry = OpenEntry(name, FILE_READ_ATTRIBUTES);
    if (entry == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool plain = GetFileInformationByHandle(entry, &information) &&
                       !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                       !IsLinkOrMountPoint(entry, Joined({prefix_, name}));
    CloseHandle(entry);
    return plain;
}

std::wstring HeldPath::LongPathOfEntry(const std::string& name) const {
    return LongPathOf(Joined({prefix_, name}));
}

DWORD HeldPath::WriteBeside(const std::string& name, const std::string& content,
                            const FILETIME* written, std::string& beside) const {
    beside.clear();
    if (folders_.empty()) return ERROR_INVALID_HANDLE;
    // What a folder or a link in the target's place leads to is no target's: nothing of it is
    // carried.
    const std::string target = Joined({prefix_, name});
    const std::string* carryFrom = HoldsPlainFile(name) ? &target : nullptr;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 1; attempt <= kPendingFileNames && error == ERROR_FILE_EXISTS; ++attempt) {
        const std::string candidate = PendingFileOf(name, attempt);
        const std::string path = Joined({prefix_, candidate});
        // What cannot be removed (a folder or a link to one, say) keeps its name, and the next
        // is tried.
        ClearMarks(LongPathOf(path));
        DeleteFileA(path.c_str());
        error = WriteNewEntry(folders_.back(), path, carryFrom, content, written);
        if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
        if (!error) beside = candidate;
    }
    return error;
}

DWORD HeldPath::ReplaceEntry(const std::string& name, const std::string& content,
                             const FILETIME* written) const {
    std::string beside;
    if (const DWORD error = WriteBeside(name, content, written, beside)) return error;
    const std::wstring from = LongPathOfEntry(beside);
    const DWORD error = TakeTargetsName(from, LongPathOfEntry(name));
    if (error) RemoveBeside(from);
    return error;
}

}  // namespace platform
