#pragma once
#include <string>

// The product's installation folder: found by the search or typed by the user, and read by
// every later step of the update. Empty at the start of every update.
extern std::string InstallPath;
