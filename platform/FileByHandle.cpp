/*
 * Acts on files through open handles, asking Windows to name, rename, delete or describe them.
 * Renaming, deletion and setting marks all go through SetInformation, which makes the ntdll call
 * and turns its status into a Win32 error. Calls that an older Windows may lack are looked up at
 * run time at each use, so a missing one becomes an error or an empty answer. SizeAndTimeOf is the
 * exception: it works from a path and opens no handle.
 */
#include "platform/FileByHandle.h"

#include <vector>

#include "platform/DllSearchGuard.h"

namespace platform {
namespace {

// ntdll's own calls and records, as Windows XP has them already.
struct IoStatus {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};
using SetInformationFunction = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
using StatusToErrorFunction = ULONG(NTAPI*)(LONG);
using VolumeInformationFunction = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, int);

constexpr int kFileBasicInformation = 4;
constexpr int kFileRenameInformation = 10;
constexpr int kFileDispositionInformation = 13;
constexpr int kFileRenameInformationEx = 65;  // from Windows 10 1607 on
constexpr int kFileFsDeviceInformation = 4;
constexpr ULONG kFileDeviceNetworkFileSystem = 0x14;
constexpr ULONG kFileRemoteDevice = 0x10;
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;

struct DeviceInformation {
    ULONG deviceType;
    ULONG characteristics;
};

struct BasicInformation {
    LARGE_INTEGER creation, lastAccess, lastWrite, change;  // 0: left as they are
    ULONG attributes;                                       // 0: left as they are
};
// The first member is a BOOLEAN for FileRenameInformation, flags for FileRenameInformationEx.
struct RenameInformation {
    ULONG replaceOrFlags;
    HANDLE folder;
    ULONG nameBytes;
    WCHAR name[1];
};

// GetModuleHandleA neither loads the module nor adds a reference to it, so nothing has to be
// freed. That suits ntdll and kernel32, which stay loaded for the life of a process. Callers test
// the result before calling through it.
template <typename Function>
Function FunctionOf(const char* module, const char* name) {
    return FunctionIn<Function>(GetModuleHandleA(module), name);
}

// Size must match the record that kind stands for. A status of zero or above counts as success and
// gives 0; negative ones, warnings included, are translated to a Win32 error.
DWORD SetInformation(HANDLE file, void* information, ULONG size, int kind) {
    const auto set = FunctionOf<SetInformationFunction>("ntdll.dll", "NtSetInformationFile");
    const auto toError = FunctionOf<StatusToErrorFunction>("ntdll.dll", "RtlNtStatusToDosError");
    if (!set || !toError) return ERROR_CALL_NOT_IMPLEMENTED;
    IoStatus status = {};
    const LONG result = set(file, &status, information, size, kind);
    return result >= 0 ? 0 : toError(result);
}

}  // namespace

std::wstring FinalPathOf(HANDLE object) {
    using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    const auto finalPath =
        FunctionOf<FinalPathFunction>("kernel32.dll", "GetFinalPathNameByHandleW");
    if (!finalPath) return std::wstring();
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = finalPath(object, path.data(), static_cast<DWORD>(path.size()), 0);
    // A buffer too small makes the call return the size it needs, the terminator included; a fit
    // returns the length without it. A path of 300 characters first gives 301, the buffer grows to
    // 302, and the second call gives 300. If the path has grown again in between, or a call fails
    // with 0, the result is empty.
    if (length >= path.size()) {
        path.resize(length + 1);
        length = finalPath(object, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    return length && length < path.size() ? std::wstring(path.data(), length) : std::wstring();
}

bool ReparseTagOf(HANDLE object, DWORD& tag) {
    using InformationFunction = BOOL(WINAPI*)(HANDLE, int, void*, DWORD);
    const auto information =
        FunctionOf<InformationFunction>("kernel32.dll", "GetFileInformationByHandleEx");
    constexpr int kAttributeTagInfo = 9;
    struct {
        DWORD attributes;
        DWORD reparseTag;
    } found = {};
    // On failure tag keeps the value the caller gave it.
    if (!information || !information(object, kAttributeTagInfo, &found, sizeof found)) return false;
    tag = found.reparseTag;
    return true;
}

// A file that another program has open, letting others delete it, is replaced where the file
// system can (POSIX semantics: that program keeps the old file); the rename an older system
// knows refuses it.
DWORD RenameWithin(HANDLE file, HANDLE folder, const std::wstring& name, bool replace) {
    // The name's length is counted in bytes and has no terminator: "ab.txt" gives 12.
    const ULONG nameBytes = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(RenameInformation) + nameBytes);
    auto* information = reinterpret_cast<RenameInformation*>(buffer.data());
    information->folder = folder;
    information->nameBytes = nameBytes;
    memcpy(information->name, name.data(), nameBytes);
    const ULONG size = static_cast<ULONG>(buffer.size());
    information->replaceOrFlags = (replace ? kRenameReplaceIfExists : 0) | kRenamePosixSemantics;
    const DWORD error = SetInformation(file, information, size, kFileRenameInformationEx);
    // Only errors that can mean the newer kind of rename is unknown here lead to the older one.
    // Any other, such as access denied, is the real answer and goes back at once.
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
        error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED)
        return error;
    // The same buffer serves again, with only its first member changed: the flags 0x3 for a
    // replacing rename become a plain 1. The older call reads just the first byte, which holds
    // that 1 as Windows is little-endian.
    information->replaceOrFlags = replace ? 1 : 0;
    return SetInformation(file, information, size, kFileRenameInformation);
}

DWORD RemoveOpenFile(HANDLE file) {
    BOOLEAN remove = TRUE;
    return SetInformation(file, &remove, sizeof remove, kFileDispositionInformation);
}

// Asked of the file system that holds the file, as the drive type is at first: the drive type
// goes on to ask the system's mount manager, another process, whether a local disk is fixed.
bool IsOnNetworkVolume(HANDLE object) {
    const auto query =
        FunctionOf<VolumeInformationFunction>("ntdll.dll", "NtQueryVolumeInformationFile");
    IoStatus status = {};
    DeviceInformation device = {};
    // A volume that cannot be asked counts as local.
    if (!query || query(object, &status, &device, sizeof device, kFileFsDeviceInformation) < 0)
        return false;
    return device.deviceType == kFileDeviceNetworkFileSystem ||
           (device.characteristics & kFileRemoteDevice) != 0;
}

DWORD MarksOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information = {};
    return GetFileInformationByHandle(file, &information) ? information.dwFileAttributes
                                                          : INVALID_FILE_ATTRIBUTES;
}

DWORD SetMarksOf(HANDLE file, DWORD marks) {
    // Only these can be set; the others the system keeps itself.
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    BasicInformation information = {};
    marks &= kSettable;
    // Zero would leave the old marks in place, so clearing them all takes FILE_ATTRIBUTE_NORMAL.
    // Marks of 0x11, read-only and directory, are cut to 0x1; 0x10 alone is cut to 0 and so
    // becomes NORMAL. The times stay zero in the record and are therefore kept.
    information.attributes = marks ? marks : FILE_ATTRIBUTE_NORMAL;
    return SetInformation(file, &information, sizeof information, kFileBasicInformation);
}

bool SizeAndTimeOf(const std::wstring& path, ULONGLONG& size, FILETIME& written) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // The size comes in two halves: high 1 and low 5 make 4294967301. Both results are written
    // only on success.
    size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    written = data.ftLastWriteTime;
    return true;
}

}  // namespace platform
