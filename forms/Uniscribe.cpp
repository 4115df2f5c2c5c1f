/*
 * Fills one table of text layout functions from the system's usp10.dll on first use and hands that
 * same table to each later caller.
 */
#include "forms/Uniscribe.h"

#include "platform/DllSearchGuard.h"

namespace platform {

namespace {

template <class Function>
void Find(HMODULE module, const char* name, Function& function) {
    function = FunctionIn<Function>(module, name);
}

Uniscribe Load() {
    // Zeroed first, so without the DLL each pointer is null and Loaded() is false.
    Uniscribe functions = {};
    // The module is not freed here, because the table's pointers lead into it.
    HMODULE module = LoadSystemDll("usp10.dll");
    if (!module) return functions;
    Find(module, "ScriptStringAnalyse", functions.analyse);
    Find(module, "ScriptStringFree", functions.free);
    Find(module, "ScriptStringOut", functions.out);
    Find(module, "ScriptString_pSize", functions.size);
    Find(module, "ScriptStringCPtoX", functions.positionToX);
    Find(module, "ScriptStringXtoCP", functions.xToPosition);
    return functions;
}

}  // namespace

const Uniscribe& SystemUniscribe() {
    static const Uniscribe functions = Load();
    return functions;
}

}  // namespace platform
