#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// A folder on a local drive with every folder of its path, from the drive's root down, held
// open without delete sharing: while this lives none of them can be renamed, deleted or put
// in the place of another (a rename or delete needs an open for DELETE, which that sharing
// refuses), so the path leads to the folders that were checked. None may be a junction, a
// symbolic link or a mount point; other reparse points (compressed, deduplicated or cloud
// files) are folders like any other.
class HeldPath {
public:
    HeldPath() = default;
    ~HeldPath();
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;

    // The folder as "X:" or "X:\name\...", in plain form. 0, or why it is not held:
    // ERROR_REPARSE_TAG_MISMATCH for a link or mount point, or the error of the open.
    DWORD Hold(const std::string& folder);

    // The folders held, the root first.
    const std::vector<HANDLE>& Folders() const { return folders_; }
    // The folder's path with a backslash at its end.
    const std::string& Prefix() const { return prefix_; }

    // What the folder holds by that name, opened as it is (a link is not followed), with the
    // access given and all sharing, or INVALID_HANDLE_VALUE with the last error set.
    HANDLE OpenEntry(const std::string& name, DWORD access) const;

    // True when the entry of that name is a file: no folder, link or mount point.
    bool HoldsPlainFile(const std::string& name) const;

    // The entry's path in the long form the wide functions take.
    std::wstring LongPathOfEntry(const std::string& name) const;

    // The bytes written whole, flushed, to a new file beside the entry that nothing can lead
    // elsewhere, with what the entry's access list and marks say of its own (where the entry is
    // a plain file), set before any other program could open it. A file there by
    // that name is removed first: a leftover, or the one a rename pending for the next start
    // of Windows takes from, which is so written again. 0, with beside naming the new file in
    // the folder, or the error.
    DWORD WriteBeside(const std::string& name, const std::string& content, const FILETIME* written,
                      std::string& beside) const;

    // The bytes put in the place of the entry, whole: written beside it, then renamed. 0 or
    // the error; nothing is left beside it.
    DWORD ReplaceEntry(const std::string& name, const std::string& content,
                       const FILETIME* written) const;

private:
    DWORD HoldOne(const std::string& path, bool root);
    void Release();

    std::vector<HANDLE> folders_;
    std::string prefix_;
};

// True when the handle (opened not following a link) is on a junction, a symbolic link or a
// mount point, or its kind cannot be told. Wine follows a link even then and shows it only in
// the name's attributes, so the name is looked at too.
bool IsLinkOrMountPoint(HANDLE object, const std::string& name);

}  // namespace platform
