#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "platform/FunctionRef.h"

// The folder that holds the product's main program, or none. The folder is named by a path the
// 8-bit file functions can open: in the system's code page, each name it cannot give exactly
// replaced by its short alias.
using SearchResult = std::optional<std::string>;

// Walks the folder and everything below it, depth-first and in listing order, through the wide
// file functions; result receives the first folder that holds the product's main program and
// has a path the 8-bit functions can open, or none.
void SearchFolder(const std::string& folder, SearchResult& result);
// Told of each folder whose listing was read, with the number of folders walked so far on its
// drive. Called on the searching thread for every folder: it is to cost next to nothing.
using FolderWalkedHandler =
    platform::FunctionRef<void(const std::wstring& folder, unsigned walked)>;
// The same, counting in foldersWalked each folder whose listing it read, and telling
// onFolderWalked of each.
void SearchFolder(const std::string& folder, SearchResult& result, unsigned& foldersWalked,
                  FolderWalkedHandler onFolderWalked = {});

// What the search tells of each drive it has searched.
struct DriveSearched {
    std::string drive;  // "c:"
    DWORD milliseconds;
    unsigned foldersWalked;
    const SearchResult& result;
    // The folders that held the product but were passed over, each in quotes after a blank: no
    // path the 8-bit functions can open leads to them (their volume makes no short names).
    const std::wstring& outOfReach;
};
using DriveSearchedHandler = platform::FunctionRef<void(const DriveSearched&)>;
// Asked before each entry of every folder listing: true stops the search where it is.
using SearchCancelled = platform::FunctionRef<bool()>;

// Searches drives c: to z: in order and sets InstallPath to the first folder found; leaves it
// unchanged when no drive holds the product. Drives without a medium are passed over without
// the system asking for one. A search cancelled part way leaves InstallPath unchanged and tells
// no more drives.
void LocateInstallation(DriveSearchedHandler onDriveSearched = {}, SearchCancelled cancelled = {},
                        FolderWalkedHandler onFolderWalked = {});
