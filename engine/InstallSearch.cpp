#include "engine/InstallSearch.h"

#include <cstring>
#include <cwchar>

#include "engine/CopyPlan.h"
#include "engine/InstallPath.h"
#include "platform/AnsiPath.h"
#include "platform/FileSearch.h"
#include "platform/JoinedText.h"
#include "platform/SystemText.h"

namespace {

const wchar_t kProductPath[] = L"\\qmx.exe";

// Searched in this order; a: and b: are never touched.
const char kDriveLetters[] = "cdefghijklmnopqrstuvwxyz";

// One folder on the walk's current path, from the drive's root down, by its wide path: a name
// the system's code page lacks letters for is walked as it is, and only a folder found is given
// a path the 8-bit functions can open. It lets a folder link that leads back into that path be
// recognised. Identities are looked up only once a link is met, so a tree without links costs
// nothing more, and memory grows with depth alone.
struct WalkedFolder {
    WalkedFolder(const std::wstring& path, const WalkedFolder* parent)
        : path(path), parent(parent) {}

    const std::wstring& path;
    const WalkedFolder* parent;

    const std::optional<platform::FolderIdentity>& Identity() const {
        if (!identityKnown) {
            identity = platform::IdentifyFolder(path);
            identityKnown = true;
        }
        return identity;
    }

    mutable bool identityKnown = false;
    mutable std::optional<platform::FolderIdentity> identity;
};

// The cancel check of the search that runs, kept here rather than handed down the walk.
SearchCancelled searchCancelled;

bool Cancelled() { return searchCancelled && searchCancelled(); }

// Likewise the handler told of each folder walked, for the walk that runs.
FolderWalkedHandler folderWalked;

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]));
}

bool IsFolderLink(const WIN32_FIND_DATAW& entry) {
    const DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (entry.dwFileAttributes & link) == link;
}

bool LeadsBackIntoWalk(const std::wstring& link, const WalkedFolder& folder) {
    const auto target = platform::IdentifyFolder(link);
    if (!target) return false;
    for (const WalkedFolder* walked = &folder; walked; walked = walked->parent)
        if (walked->Identity() == target) return true;
    return false;
}

// Letters of the Latin alphabet alone are folded: a fullwidth or other look-alike is another
// name, as it is to the file system.
bool SameLettersIgnoringCase(const wchar_t* name, const char* asciiName) {
    for (; *name && *asciiName; ++name, ++asciiName) {
        const wchar_t letter = *name >= L'A' && *name <= L'Z' ? *name - L'A' + L'a' : *name;
        if (letter != static_cast<unsigned char>(*asciiName)) return false;
    }
    return !*name && !*asciiName;
}

// An entry the file test could find: the product's name, by its long name or its short alias.
// Only such an entry sends the walk to the file test itself, which has the last word.
bool MayBeTheProduct(const WIN32_FIND_DATAW& entry) {
    return SameLettersIgnoringCase(entry.cFileName, kProductProgram) ||
           SameLettersIgnoringCase(entry.cAlternateFileName, kProductProgram);
}

// A name that, put into a path, names this entry and nothing else. A name with characters a
// real name cannot hold (a Unix name can), or with dots or blanks at its end, which the system
// drops from a path, may lead somewhere else.
bool NamesItselfInAPath(const wchar_t* name) {
    const size_t length = std::wcslen(name);
    if (!length || name[length - 1] == L'.' || name[length - 1] == L' ') return false;
    for (const wchar_t* c = name; *c; ++c)
        if (*c < 0x80 && std::strchr("\\/:*?\"<>|", static_cast<char>(*c))) return false;
    return true;
}

// A plain file, no link, under its own name: a path that goes into it leads nowhere, so both
// of the walk's probes of it would fail; they are left out.
bool HoldsNothing(const WIN32_FIND_DATAW& entry) {
    const DWORD mayLeadOn = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return !(entry.dwFileAttributes & mayLeadOn) && NamesItselfInAPath(entry.cFileName);
}

bool IsToBeSearched(const WIN32_FIND_DATAW& entry) {
    return !platform::IsPassedOver(entry) && !IsDotEntry(entry.cFileName) && !HoldsNothing(entry);
}

// The entries of the folders on the walk's current path that are still to be searched, kept
// from their listings so that a folder's file test can be answered by its listing before
// anything beneath it is searched. Each folder keeps at most kKeptPerFolder bytes; a folder
// with more to search is read on after its file test, so memory grows with depth, not width.
class KeptEntries {
public:
    static constexpr size_t kKeptPerFolder = 2048 / sizeof(wchar_t);

    size_t End() const { return names_.size(); }
    // Keeps the entry for the folder whose entries start at first; false when it is full.
    bool Keep(const WIN32_FIND_DATAW& entry, size_t first) {
        const size_t length = std::wcslen(entry.cFileName);
        if (End() - first + length + 2 > kKeptPerFolder) return false;
        names_ += IsFolderLink(entry) ? L'l' : L'f';
        names_.append(entry.cFileName, length + 1);
        return true;
    }
    bool IsFolderLinkAt(size_t at) const { return names_[at] == L'l'; }
    const wchar_t* NameAt(size_t at) const { return names_.data() + at + 1; }
    size_t NextAfter(size_t at) const { return at + std::wcslen(NameAt(at)) + 2; }
    void DropFrom(size_t first) { names_.resize(first); }

private:
    std::wstring names_;
};

struct Walk {
    SearchResult& result;
    unsigned& foldersWalked;
    std::wstring* outOfReach;
    KeptEntries kept;
};

void SearchWalkedFolder(const WalkedFolder& folder, Walk& walk);

// Searches the entry of the folder; true when that ends the walk of the folder, as a stop of
// the whole search does.
bool SearchEntry(const WalkedFolder& folder, const wchar_t* name, bool isFolderLink, Walk& walk) {
    if (Cancelled()) return true;
    const std::wstring path = platform::Joined({folder.path, L"\\", name});
    if (isFolderLink && LeadsBackIntoWalk(path, folder)) return false;
    SearchWalkedFolder(WalkedFolder{path, &folder}, walk);
    return walk.result.has_value();
}

// The folder's own file test comes before anything beneath it. The folder's listing is read
// first, as far as its entries to search can be kept: a listing read to its end that shows no
// entry the file test could find answers that test. Otherwise (no listing, a listing that
// failed part way or has more to search than is kept, an entry of the product's name) the
// file test is made. A folder that holds the product but has no path the 8-bit functions can
// open is not taken: the walk goes on with the next entry.
void SearchWalkedFolder(const WalkedFolder& folder, Walk& walk) {
    walk.result.reset();
    platform::FolderListing listing(platform::Joined({folder.path, L"\\*"}));
    const size_t first = walk.kept.End();
    bool mayHoldProduct = false, readOn = false;
    while (listing.NextOfAny()) {
        const WIN32_FIND_DATAW& entry = listing.Entry();
        if (MayBeTheProduct(entry)) mayHoldProduct = true;
        if (IsToBeSearched(entry) && !walk.kept.Keep(entry, first)) {
            readOn = true;
            break;
        }
    }
    if (readOn || !listing.Ended()) mayHoldProduct = true;
    if (mayHoldProduct && platform::FileExists(platform::Joined({folder.path, kProductPath}))) {
        walk.kept.DropFrom(first);
        std::string reachable = platform::AnsiPath(folder.path);
        if (!reachable.empty())
            walk.result = std::move(reachable);
        else if (walk.outOfReach)
            walk.outOfReach->append(platform::Joined({L" \"", folder.path, L"\""}));
        return;
    }
    if (!listing.Opened()) return;
    ++walk.foldersWalked;
    if (folderWalked) folderWalked(folder.path, walk.foldersWalked);
    if (!readOn) listing.Close();

    const size_t end = walk.kept.End();
    bool found = false;
    for (size_t at = first; at < end && !found; at = walk.kept.NextAfter(at))
        found = SearchEntry(folder, walk.kept.NameAt(at), walk.kept.IsFolderLinkAt(at), walk);
    walk.kept.DropFrom(first);
    if (found || !readOn) return;

    // The entry that did not fit, then the rest of the listing as it comes.
    do {
        const WIN32_FIND_DATAW& entry = listing.Entry();
        if (IsToBeSearched(entry) &&
            SearchEntry(folder, entry.cFileName, IsFolderLink(entry), walk))
            return;
    } while (listing.NextOfAny());
}

void WalkFrom(const std::string& folder, SearchResult& result, unsigned& foldersWalked,
              std::wstring* outOfReach) {
    Walk walk{result, foldersWalked, outOfReach, {}};
    SearchWalkedFolder(WalkedFolder{platform::FromSystemCodePage(folder), nullptr}, walk);
}

}  // namespace

void SearchFolder(const std::string& folder, SearchResult& result, unsigned& foldersWalked,
                  FolderWalkedHandler onFolderWalked) {
    folderWalked = onFolderWalked;
    WalkFrom(folder, result, foldersWalked, nullptr);
    folderWalked = {};
}

void SearchFolder(const std::string& folder, SearchResult& result) {
    unsigned walked = 0;
    SearchFolder(folder, result, walked);
}

void LocateInstallation(DriveSearchedHandler onDriveSearched, SearchCancelled cancelled,
                        FolderWalkedHandler onFolderWalked) {
    searchCancelled = cancelled;
    folderWalked = onFolderWalked;
    platform::TurnOffNoMediumBoxes();
    for (const char* letter = kDriveLetters; *letter; ++letter) {
        const std::string drive{*letter, ':'};
        SearchResult result;
        unsigned walked = 0;
        std::wstring outOfReach;
        const DWORD start = GetTickCount();
        WalkFrom(drive, result, walked, &outOfReach);
        if (Cancelled()) break;
        if (onDriveSearched)
            onDriveSearched({drive, GetTickCount() - start, walked, result, outOfReach});
        if (result) InstallPath = *result;
        if (!InstallPath.empty()) break;
    }
    searchCancelled = {};
    folderWalked = {};
}
