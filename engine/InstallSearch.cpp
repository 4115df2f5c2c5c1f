#include "engine/InstallSearch.h"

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

void SearchWalkedFolder(const WalkedFolder& folder, SearchResult& result, unsigned& walked) {
    result.reset();
    // Tested before listing: the product in a folder is found before anything beneath it.
    if (platform::FileExists(folder.path + "\\" + kProductProgram)) {
        result = folder.path;
        return;
    }
    platform::FolderListing listing(folder.path + "\\*");
    if (listing.Opened()) ++walked;
    while (listing.Next()) {
        if (Cancelled()) return;
        const WIN32_FIND_DATAA& entry = listing.Entry();
        if (IsDotEntry(entry.cFileName)) continue;
        const std::string path = folder.path + "\\" + entry.cFileName;
        if (IsFolderLink(entry) && LeadsBackIntoWalk(path, folder)) continue;
        SearchWalkedFolder(WalkedFolder{path, &folder}, result, walked);
        if (result) return;
    }
}

}  // namespace

void SearchFolder(const std::string& folder, SearchResult& result, unsigned& foldersWalked) {
    SearchWalkedFolder(WalkedFolder{folder, nullptr}, result, foldersWalked);
}

void SearchFolder(const std::string& folder, SearchResult& result) {
    unsigned walked = 0;
    SearchFolder(folder, result, walked);
}

void LocateInstallation(DriveSearchedHandler onDriveSearched, SearchCancelled cancelled) {
    searchCancelled = cancelled;
    platform::TurnOffNoMediumBoxes();
    for (const char* letter = kDriveLetters; *letter; ++letter) {
        const std::string drive{*letter, ':'};
        SearchResult result;
        unsigned walked = 0;
        const DWORD start = GetTickCount();
        SearchFolder(drive, result, walked);
        if (Cancelled()) break;
        if (onDriveSearched) onDriveSearched({drive, GetTickCount() - start, walked, result});
        if (result) InstallPath = *result;
        if (!InstallPath.empty()) break;
    }
    searchCancelled = {};
}
