#pragma once

namespace platform {

// Keeps the program from loading DLLs out of its own (often untrusted) folder. Called first
// thing at start-up.
void RestrictDllSearchToSystemFolder();

}  // namespace platform
