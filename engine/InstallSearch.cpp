#include "engine/InstallSearch.h"

#include <cctype>
#include <cstring>

#include "engine/InstallPath.h"
#include "platform/FileSearch.h"

const char* const kProductProgram = "qmx.exe";

namespace {

// Searched in this order; a: and b: are never touched.
const char kDriveLetters[] = "cdefghijklmnopqrstuvwxyz";

// One folder on the walk's current path, from the drive's root down. It lets a folder link that
// leads back into that path be recognised. Identities are looked up only once a link is met, so a
// tree without links costs nothing more, and memory grows with depth alone.
struct WalkedFolder {
    WalkedFolder(const std::string& path, const WalkedFolder* parent)
        : path(path), parent(parent) {}

    const std::string& path;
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

bool IsDotEntry(const char* name) { return !std::strcmp(name, ".") || !std::strcmp(name, ".."); }

bool IsFolderLink(const WIN32_FIND_DATAA& entry) {
    const DWORD link = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (entry.dwFileAttributes & link) == link;
}

bool LeadsBackIntoWalk(const std::string& link, const WalkedFolder& folder) {
    const auto target = platform::IdentifyFolder(link);
    if (!target) return false;
    for (const WalkedFolder* walked = &folder; walked; walked = walked->parent)
        if (walked->Identity() == target) return true;
    return false;
}

bool SameLettersIgnoringCase(const char* name, const char* asciiName) {
    for (; *name && *asciiName; ++name, ++asciiName)
        if (std::tolower(static_cast<unsigned char>(*name)) != *asciiName) return false;
    return !*name && !*asciiName;
}

// An entry the file test could find: the product's name, by its long name or its short alias.
// Only such an entry sends the walk to the file test itself, which has the last word.
bool MayBeTheProduct(const WIN32_FIND_DATAA& entry) {
    return SameLettersIgnoringCase(entry.cFileName, kProductProgram) ||
           SameLettersIgnoringCase(entry.cAlternateFileName, kProductProgram);
}

// A name that, put into a path, names this entry and nothing else. A name the 8-bit listing
// gives with characters a real name cannot hold (a character of another code page can come out
// as "?", or as a look-alike "\" or ":"), or with dots or blanks at its end, which the system
// drops from a path, may lead somewhere else.
bool NamesItselfInAPath(const char* name) {
    const size_t length = std::strlen(name);
    if (!length || name[length - 1] == '.' || name[length - 1] == ' ') return false;
    for (const char* c = name; *c; ++c)
        if (std::strchr("\\/:*?\"<>|", *c)) return false;
    return true;
}

// A plain file, no link, under its own name: a path that goes into it leads nowhere, so both
// of the walk's probes of it would fail; they are left out.
bool HoldsNothing(const WIN32_FIND_DATAA& entry) {
    const DWORD mayLeadOn = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return !(entry.dwFileAttributes & mayLeadOn) && NamesItselfInAPath(entry.cFileName);
}

bool IsToBeSearched(const WIN32_FIND_DATAA& entry) {
    return !platform::IsPassedOver(entry) && !IsDotEntry(entry.cFileName) && !HoldsNothing(entry);
}

// The entries of the folders on the walk's current path that are still to be searched, kept
// from their listings so that a folder's file test can be answered by its listing before
// anything beneath it is searched. Each folder keeps at most kKeptPerFolder bytes; a folder
// with more to search is read on after its file test, so memory grows with depth, not width.
class KeptEntries {
public:
    static constexpr size_t kKeptPerFolder = 2048;

    size_t End() const { return bytes_.size(); }
    // Keeps the entry for the folder whose entries start at first; false when it is full.
    bool Keep(const WIN32_FIND_DATAA& entry, size_t first) {
        const size_t length = std::strlen(entry.cFileName);
        if (End() - first + length + 2 > kKeptPerFolder) return false;
        bytes_ += IsFolderLink(entry) ? 'l' : 'f';
        bytes_.append(entry.cFileName, length + 1);
        return true;
    }
    bool IsFolderLinkAt(size_t at) const { return bytes_[at] == 'l'; }
    const char* NameAt(size_t at) const { return bytes_.data() + at + 1; }
    size_t NextAfter(size_t at) const { return at + std::strlen(NameAt(at)) + 2; }
    void DropFrom(size_t first) { bytes_.resize(first); }

private:
    std::string bytes_;
};

struct Walk {
    SearchResult& result;
    unsigned& foldersWalked;
    KeptEntries kept;
};

void SearchWalkedFolder(const WalkedFolder& folder, Walk& walk);

// Searches the entry of the folder; true when that ends the walk of the folder, as a stop of
// the whole search does.
bool SearchEntry(const WalkedFolder& folder, const std::string& name, bool isFolderLink,
                 Walk& walk) {
    if (Cancelled()) return true;
    const std::string path = folder.path + "\\" + name;
    if (isFolderLink && LeadsBackIntoWalk(path, folder)) return false;
    SearchWalkedFolder(WalkedFolder{path, &folder}, walk);
    return walk.result.has_value();
}

// The folder's own file test comes before anything beneath it. The folder's listing is read
// first, as far as its entries to search can be kept: a listing read to its end that shows no
// entry the file test could find answers that test. Otherwise (no listing, a listing that
// failed part way or has more to search than is kept, an entry of the product's name) the
// file test is made.
void SearchWalkedFolder(const WalkedFolder& folder, Walk& walk) {
    walk.result.reset();
    platform::FolderListing listing(folder.path + "\\*");
    const size_t first = walk.kept.End();
    bool mayHoldProduct = false, readOn = false;
    while (listing.NextOfAny()) {
        const WIN32_FIND_DATAA& entry = listing.Entry();
        if (MayBeTheProduct(entry)) mayHoldProduct = true;
        if (IsToBeSearched(entry) && !walk.kept.Keep(entry, first)) {
            readOn = true;
            break;
        }
    }
    if (readOn || !listing.Ended()) mayHoldProduct = true;
    if (mayHoldProduct && platform::FileExists(folder.path + "\\" + kProductProgram)) {
        walk.kept.DropFrom(first);
        walk.result = folder.path;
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
        const WIN32_FIND_DATAA& entry = listing.Entry();
        if (IsToBeSearched(entry) &&
            SearchEntry(folder, entry.cFileName, IsFolderLink(entry), walk))
            return;
    } while (listing.NextOfAny());
}

}  // namespace

void SearchFolder(const std::string& folder, SearchResult& result, unsigned& foldersWalked,
                  FolderWalkedHandler onFolderWalked) {
    folderWalked = onFolderWalked;
    Walk walk{result, foldersWalked, {}};
    SearchWalkedFolder(WalkedFolder{folder, nullptr}, walk);
    folderWalked = {};
}

void SearchFolder(const std::string& folder, SearchResult& result) {
    unsigned walked = 0;
    SearchFolder(folder, result, walked);
}

void LocateInstallation(DriveSearchedHandler onDriveSearched, SearchCancelled cancelled,
                        FolderWalkedHandler onFolderWalked) {
    searchCancelled = cancelled;
    platform::TurnOffNoMediumBoxes();
    for (const char* letter = kDriveLetters; *letter; ++letter) {
        const std::string drive{*letter, ':'};
        SearchResult result;
        unsigned walked = 0;
        const DWORD start = GetTickCount();
        SearchFolder(drive, result, walked, onFolderWalked);
        if (Cancelled()) break;
        if (onDriveSearched) onDriveSearched({drive, GetTickCount() - start, walked, result});
        if (result) InstallPath = *result;
        if (!InstallPath.empty()) break;
    }
    searchCancelled = {};
}
