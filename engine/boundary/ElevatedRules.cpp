#include "engine/boundary/ElevatedRules.h"

#include <cstring>
#include <iterator>

#include "engine/CopyPlan.h"
#include "platform/FileSearch.h"
#include "platform/JoinedText.h"
#include "platform/SystemText.h"

namespace {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < ' ' || std::strchr("<>:\"/\\|?*", c)) return false;
    return true;
}

// Each name after the first backslash at or after from.
bool HasPlainNames(const std::string& path, size_t from) {
    while (from < path.size()) {
        if (path[from] != '\\') return false;
        size_t end = path.find('\\', from + 1);
        if (end == std::string::npos) end = path.size();
        if (!IsPlainName(path.substr(from + 1, end - from - 1))) return false;
        from = end;
    }
    return true;
}

bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDriveStep(int step, TargetFolder folder) {
    return step >= 0 && step < static_cast<int>(std::size(kCopyPlan)) &&
           kCopyPlan[step].folder == folder;
}

}  // namespace

bool IsPlainDrivePath(const std::string& path) {
    return path.size() >= 2 && path.size() < MAX_PATH && IsDriveLetter(path[0]) && path[1] == ':' &&
           HasPlainNames(path, 2);
}

std::wstring LongFormOf(const std::string& plainDrivePath) {
    return platform::Joined({L"\\\\?\\", platform::FromSystemCodePage(plainDrivePath),
                             plainDrivePath.size() == 2 ? L"\\" : L""});
}

bool IsPlainRecordPath(const std::string& path) {
    if (IsPlainDrivePath(path)) return true;
    if (path.size() >= MAX_PATH || path.rfind("\\\\", 0) != 0) return false;
    const size_t share = path.find('\\', 2);
    return share != std::string::npos && path.find('\\', share + 1) != share + 1 &&
           IsPlainName(path.substr(2, share - 2)) && HasPlainNames(path, share) &&
           share + 1 < path.size();
}

bool IsLocalDrive(const std::string& path, bool fixedOnly) {
    if (!IsPlainDrivePath(path)) return false;
    const UINT type = GetDriveTypeA(platform::Joined({path.substr(0, 2), "\\"}).c_str());
    if (fixedOnly) return type == DRIVE_FIXED;
    return type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_CDROM ||
           type == DRIVE_RAMDISK;
}

bool IsIconFile(const std::string& bytes) {
    const auto word = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const auto number = [&](size_t at) {
        return word(at) | static_cast<size_t>(word(at + 2)) << 16;
    };
    constexpr size_t kHeader = 6;
    constexpr size_t kEntry = 16;
    if (bytes.size() < kHeader || word(0) != 0 || word(2) != 1 || word(4) == 0) return false;
    const size_t entries = word(4);
    if (bytes.size() < kHeader + entries * kEntry) return false;
    for (size_t entry = 0; entry < entries; ++entry) {
        const size_t at = kHeader + entry * kEntry;
        const size_t size = number(at + 8);
        const size_t offset = number(at + 12);
        if (size == 0 || offset < kHeader + entries * kEntry || offset > bytes.size() ||
            size > bytes.size() - offset)
            return false;
    }
    return true;
}

bool HoldsPlainProduct(const HeldFolder& folder) {
    return folder.KindOf(platform::FromSystemCodePage(kProductProgram)) == EntryKind::File;
}

void PlannedTarget(int step, const std::string& installation, std::string& folder,
                   std::string& name) {
    const CopyStep& planned = kCopyPlan[step];
    folder = installation;
    name = planned.target;
    if (planned.folder != TargetFolder::Fixed) return;
    const size_t slash = name.find_last_of('\\');
    folder = name.substr(0, slash);
    name.erase(0, slash + 1);
}

bool IsStepToHandOver(int step, const std::string& folder) {
    if (IsDriveStep(step, TargetFolder::Fixed)) return folder.empty();
    return IsDriveStep(step, TargetFolder::Installation) && IsLocalDrive(folder, true);
}

bool ElevatedInstanceMayCopy(int step, const std::string& folder) {
    return IsStepToHandOver(step, folder) &&
           (folder.empty() ||
            platform::FileExists(platform::Joined({folder, "\\", kProductProgram})));
}

bool ElevatedInstanceMayRecord(const std::string& folder) { return IsPlainRecordPath(folder); }
