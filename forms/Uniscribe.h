#pragma once
#include <windows.h>
#include <usp10.h>

namespace platform {

// The Uniscribe string functions the memo lays its lines out with. usp10.dll is not one of the
// system's known DLLs, so importing it would let a copy planted beside the program be loaded
// before start-up can stop it; it is loaded here, by its full path in the system folder.
struct Uniscribe {
    decltype(&ScriptStringAnalyse) analyse;
    decltype(&ScriptStringFree) free;
    decltype(&ScriptStringOut) out;
    decltype(&ScriptString_pSize) size;
    decltype(&ScriptStringCPtoX) positionToX;
    decltype(&ScriptStringXtoCP) xToPosition;

    bool Loaded() const { return analyse && free && out && size && positionToX && xToPosition; }
};

// Loaded on first use; the functions are null when the system has no Uniscribe.
const Uniscribe& SystemUniscribe();

}  // namespace platform
