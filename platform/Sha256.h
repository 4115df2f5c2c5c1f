#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

namespace platform {

struct Sha256Digest {
    unsigned char bytes[32] = {};
};

bool operator==(const Sha256Digest& one, const Sha256Digest& other);
inline bool operator!=(const Sha256Digest& one, const Sha256Digest& other) {
    return !(one == other);
}

// In 64 small hexadecimal digits, as sha256sum writes it.
std::string HexOf(const Sha256Digest& digest);
// False unless the text is 64 hexadecimal digits.
bool DigestFromHex(std::string_view hex, Sha256Digest& digest);

// The system's SHA-256: CryptoAPI with a provider of type PROV_RSA_AES, which Windows has from
// XP SP3 on. Its functions are not imported: from Windows 7 on advapi32 forwards them to
// cryptsp.dll, which is no known DLL, and the loader looks for a forwarded DLL as for any other,
// in the program's folder first where the search is not restricted (XP, Vista and 7 without
// KB2533623). So cryptsp.dll, where the system has it, and the provider's rsaenh.dll, which
// CryptoAPI loads by the bare name it is registered under, are loaded here first by their full
// path in the system folder, and the functions taken from them: a later load by bare name
// gets the module already loaded, never a file planted beside the program.
// The first call, made on one thread before any other, loads them; false when the system has
// no such SHA-256 (then GetLastError says why).
bool PrepareSha256();

// A digest taken piece by piece. Not shared between threads: each takes its own.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // 0, or the system's error once a step failed (the first error stays).
    DWORD Error() const { return error_; }
    void Add(const void* bytes, DWORD size);
    // The digest of all that was added; 0 or the error.
    DWORD Finish(Sha256Digest& digest);

private:
    ULONG_PTR provider_ = 0;
    ULONG_PTR hash_ = 0;
    DWORD error_ = 0;
};

// 0 or the error.
DWORD DigestOf(std::string_view bytes, Sha256Digest& digest);

// The file's bytes from its start to its end, read through the handle, which is left at its
// end: its digest and size. Gives up with ERROR_CANCELLED once stop is set. 0 or the error.
DWORD DigestOfFile(HANDLE file, Sha256Digest& digest, ULONGLONG& size,
                   const std::atomic<bool>& stop);

}  // namespace platform
