#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/FunctionRef.h"

// The one way the program writes a file into a folder, whoever it runs as: a folder someone
// else may change is treated as theirs to arrange, so nothing in it is taken by its name alone.
//  - The folder and every folder of its path, from the drive's root down, are held open
//    without delete sharing: while the hold lives none of them can be renamed, deleted or put
//    in the place of another, so the path leads to the folders that were looked at.
//  - A new file is made new (CREATE_NEW, which follows no link and takes nothing found in its
//    place) under a name nobody could have planted, checked by its handle (one link, in the
//    held folder) before a byte is written, and held open sharing nothing until it takes its
//    target's name: no other program can write, rename or remove it meanwhile.
//  - What stands in the folder by a name is looked at through a handle and used only as a
//    plain file of that folder: a link, a junction or a folder by that name is left as it is,
//    and what it leads to too. Wine follows a link even when asked not to, so the path the
//    system gives for the handle is compared with the entry's own.

// ERROR_DIRECTORY_NOT_SUPPORTED ("An operation is not supported on a directory"), which the
// toolchain's headers lack: a folder stands by the name of a file.
constexpr DWORD kErrorFolderByTheName = 336;

// What stands in the folder by a name.
enum class EntryKind { Missing, File, Folder, Link, Unknown };

// A file made beside a target, held open and shared with nobody. Its end closes the handle and
// leaves the file: a run that stops part way leaves it for the next run to remove.
class FileBeside {
public:
    FileBeside() = default;
    ~FileBeside() { Close(); }
    FileBeside(FileBeside&& other) noexcept;
    FileBeside& operator=(FileBeside&& other) noexcept;
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }
    // The name in the folder, without the folder.
    const std::wstring& Name() const { return name_; }
    void Close();

private:
    friend class HeldFolder;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring name_;
};

// How a new file's bytes are written into its open handle: 0 or the error.
using WriteBytes = platform::FunctionRef<DWORD(HANDLE file)>;

class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder in the long form ("\\?\X:\name\..." or "\\?\UNC\host\share\..."). 0, or why it
    // is not held: ERROR_REPARSE_TAG_MISMATCH for a junction, symbolic link or mount point on
    // the path where linksAllowed is not set (a process that writes with more rights than the
    // folder's other users), or the error of an open.
    DWORD Hold(const std::wstring& folder, bool linksAllowed);
    bool IsHeld() const { return !folders_.empty(); }

    // The folders held, the root first.
    const std::vector<HANDLE>& Folders() const { return folders_; }
    // The entry's path in the long form.
    std::wstring PathOf(const std::wstring& name) const;

    // What stands by the name.
    EntryKind KindOf(const std::wstring& name) const;
    // The entry of that name opened as a plain file of this folder, with the access and the
    // sharing given; INVALID_HANDLE_VALUE, with the last error set, when it is missing or no
    // plain file (ERROR_REPARSE_TAG_MISMATCH for a link, kErrorFolderByTheName for a
    // folder) or the open fails.
    HANDLE OpenPlainFile(const std::wstring& name, DWORD access, DWORD share) const;
    // ERROR_SHARING_VIOLATION (or ERROR_LOCK_VIOLATION) when another program holds the plain
    // file of that name in a way that refuses what its replacement needs (an open for deleting
    // it, which a reader that shares deleting lets through); else 0.
    DWORD HolderRefusesReplacing(const std::wstring& name) const;
    // ERROR_SHARING_VIOLATION (or ERROR_LOCK_VIOLATION) when another program has the plain
    // file of that name open in any way, also sharing reading, writing and deleting; else 0.
    DWORD HeldByAnother(const std::wstring& name) const;
    // The marks of the plain file of that name; 0 where there is none.
    DWORD MarksOf(const std::wstring& name) const;

    // A new file beside the target, named target + ".updating-" + random letters, with what
    // the plain file carryFrom (the target, or one that waits to take its name) has of its own
    // (its access entries, hidden and system marks), set before any byte is written; then the
    // bytes, flushed to the disk. 0 with beside open, or the error (nothing is left then).
    DWORD WriteBeside(const std::wstring& target, const std::wstring& carryFrom, WriteBytes write,
                      FileBeside& beside) const;
    // What renames pending for the next start of Windows will have put in the target's place
    // when one more comes: any is set when one waits (its file still there); last names the file
    // the last of them takes from, when it is a plain file of this folder, else it is empty.
    struct Waiting {
        bool any = false;
        std::wstring last;
    };
    Waiting WaitingFor(const std::wstring& target) const;

    // The file beside takes the target's name now, within the folder, through its handle, with
    // the target's read-only mark: 0 or the error, the file beside left as it was then; a
    // sharing violation when another program holds the target.
    DWORD TakeName(FileBeside& beside, const std::wstring& target) const;
    // The same at the next start of Windows, by the system, by path; the handle is closed and
    // the file left to wait. replaced: the plain file that will stand at the target's name when
    // the rename comes (the target, or the file a rename that waits already takes from; empty
    // when that is none of this folder's): the new file takes its read-only mark, which it
    // loses, so that the system can rename over it.
    DWORD TakeNameAtRestart(FileBeside& beside, const std::wstring& target,
                            const std::wstring& replaced) const;
    // The file beside removed, through its handle.
    void Remove(FileBeside& beside) const;

    // The files an earlier run left beside the target (target + ".updating" and on) that no
    // rename waits for are removed, each looked at through its handle first; what stands there
    // but a plain file (a link, a folder) is left as it is and named in leftAsTheyAre.
    void RemoveLeftovers(const std::wstring& target,
                         std::vector<std::wstring>& leftAsTheyAre) const;

private:
    DWORD HoldOne(const std::wstring& path, bool root, bool linksAllowed);
    bool IsOwnEntry(HANDLE entry, const std::wstring& name) const;
    DWORD SetReadOnlyMark(const std::wstring& name, bool readOnly) const;
    void Release();

    std::vector<HANDLE> folders_;
    std::wstring prefix_;       // the folder's path with a backslash at its end
    std::wstring finalPrefix_;  // the same as the system gives it for the held handle
};

// The long-form names the run's files beside their targets begin with.
constexpr wchar_t kBesideEnding[] = L".updating";
