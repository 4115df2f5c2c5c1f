#pragma once
#include <optional>
#include <string>

// The folder that holds the product's main program, or none.
using SearchResult = std::optional<std::string>;

// The product's main program, looked for in every folder the search reaches.
extern const char* const kProductProgram;

// Walks the folder and everything below it, depth-first and in listing order; result receives
// the first folder that holds the product's main program, or none.
void SearchFolder(const std::string& folder, SearchResult& result);

// Searches drives c: to z: in order and sets InstallPath to the first folder found; leaves it
// unchanged when no drive holds the product.
void LocateInstallation();
