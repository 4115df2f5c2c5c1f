// Takes a SHA-256 as the program takes it, where the program's folder is still searched for
// DLLs loaded by name (XP, and Vista and 7 without KB2533623: only the current folder is taken
// out), then loads rsaenh.dll and cryptsp.dll by their bare names, as CryptoAPI's own code
// loads them on Windows. With --bare-first the bare names come first: no digest has been taken.
//   digest_probe [--bare-first]
// Exit code, bits: 1 the digest of "abc" was wrong or not taken; 2 rsaenh.dll, 4 cryptsp.dll
// was not the system folder's.
#include <windows.h>

#include <cstring>

#include "platform/Sha256.h"

namespace {

bool FromSystemFolder(const char* name) {
    HMODULE module = LoadLibraryA(name);
    char path[MAX_PATH] = "";
    char system[MAX_PATH] = "";
    if (!module || !GetModuleFileNameA(module, path, MAX_PATH)) return false;
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path, length, system, length) ==
               CSTR_EQUAL &&
           path[length] == '\\' && !std::strchr(path + length + 1, '\\');
}

int BareNames() {
    return (FromSystemFolder("rsaenh.dll") ? 0 : 2) | (FromSystemFolder("cryptsp.dll") ? 0 : 4);
}

}  // namespace

int main(int argc, char** argv) {
    SetDllDirectoryA("");
    const bool bareFirst = argc > 1 && std::strcmp(argv[1], "--bare-first") == 0;
    int result = bareFirst ? BareNames() : 0;
    platform::Sha256Digest digest;
    if (platform::DigestOf("abc", digest) != 0 ||
        platform::HexOf(digest) !=
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        result |= 1;
    if (!bareFirst) result |= BareNames();
    return result;
}
