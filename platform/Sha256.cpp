/*
 * Computes SHA-256 through CryptoAPI functions fetched at run time, and turns digests into
 * hexadecimal text and back. One table of function pointers, filled on first use, serves every
 * hash object, while each object holds its own provider and hash handles. Errors stick: once the
 * constructor or a piece fails, further pieces are ignored and finishing returns that first error,
 * so a caller may feed everything and check only the end result.
 */
#include "platform/Sha256.h"

#include <wincrypt.h>

#include <vector>

#include "platform/DllSearchGuard.h"

namespace platform {
namespace {

using AcquireContextFunction = BOOL(WINAPI*)(HCRYPTPROV*, LPCSTR, LPCSTR, DWORD, DWORD);
using ReleaseContextFunction = BOOL(WINAPI*)(HCRYPTPROV, DWORD);
using CreateHashFunction = BOOL(WINAPI*)(HCRYPTPROV, ALG_ID, HCRYPTKEY, DWORD, HCRYPTHASH*);
using HashDataFunction = BOOL(WINAPI*)(HCRYPTHASH, const BYTE*, DWORD, DWORD);
using GetHashParamFunction = BOOL(WINAPI*)(HCRYPTHASH, DWORD, BYTE*, DWORD*, DWORD);
using DestroyHashFunction = BOOL(WINAPI*)(HCRYPTHASH);

struct CryptoApi {
    bool tried = false;
    DWORD error = 0;
    AcquireContextFunction acquireContext = nullptr;
    ReleaseContextFunction releaseContext = nullptr;
    CreateHashFunction createHash = nullptr;
    HashDataFunction hashData = nullptr;
    GetHashParamFunction getHashParam = nullptr;
    DestroyHashFunction destroyHash = nullptr;
};

// Shared without a lock: tried is set before the pointers are filled, so a second thread arriving
// during the first call would find them still null.
CryptoApi api;

// XP SP3 registers its provider of the type under this name; later systems without the suffix,
// and each as the type's default.
const char kXpAesProvider[] = "Microsoft Enhanced RSA and AES Cryptographic Provider (Prototype)";
constexpr DWORD kChunkBytes = 1 << 18;

// Must follow the failed call directly, before another call changes the last error. Since 0 means
// success here, a failure that left no code takes the fallback.
DWORD ErrorOr(DWORD fallback) {
    const DWORD error = GetLastError();
    return error ? error : fallback;
}

bool LoadCryptoApi() {
    // Vista and XP have no cryptsp.dll: there advapi32 holds the functions itself.
    HMODULE functions = LoadSystemDll("cryptsp.dll");
    if (!functions) functions = LoadSystemDll("advapi32.dll");
    // The handle of rsaenh.dll is not kept, as only its being loaded matters; the functions come
    // from the other module.
    if (!functions || !LoadSystemDll("rsaenh.dll")) return false;
    api.acquireContext = FunctionIn<AcquireContextFunction>(functions, "CryptAcquireContextA");
    api.releaseContext = FunctionIn<ReleaseContextFunction>(functions, "CryptReleaseContext");
    api.createHash = FunctionIn<CreateHashFunction>(functions, "CryptCreateHash");
    api.hashData = FunctionIn<HashDataFunction>(functions, "CryptHashData");
    api.getHashParam = FunctionIn<GetHashParamFunction>(functions, "CryptGetHashParam");
    api.destroyHash = FunctionIn<DestroyHashFunction>(functions, "CryptDestroyHash");
    return api.acquireContext && api.releaseContext && api.createHash && api.hashData &&
           api.getHashParam && api.destroyHash;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool operator==(const Sha256Digest& one, const Sha256Digest& other) {
    return memcmp(one.bytes, other.bytes, sizeof one.bytes) == 0;
}

std::string HexOf(const Sha256Digest& digest) {
    const char digits[] = "0123456789abcdef";
    std::string hex(2 * sizeof digest.bytes, '0');
    for (size_t at = 0; at < sizeof digest.bytes; ++at) {
        hex[2 * at] = digits[digest.bytes[at] >> 4];
        hex[2 * at + 1] = digits[digest.bytes[at] & 15];
    }
    return hex;
}

// The digest is filled as the pairs are read, so a bad digit in the last pair returns false with
// 31 bytes already overwritten. The pair "3c" gives 3 << 4 | 12, which is 60.
bool DigestFromHex(std::string_view hex, Sha256Digest& digest) {
    if (hex.size() != 2 * sizeof digest.bytes) return false;
    for (size_t at = 0; at < sizeof digest.bytes; ++at) {
        const int high = HexDigit(hex[2 * at]);
        const int low = HexDigit(hex[2 * at + 1]);
        if (high < 0 || low < 0) return false;
        digest.bytes[at] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

bool PrepareSha256() {
    if (!api.tried) {
        api.tried = true;
        // The outcome is kept for the life of the process: a failed load is not tried again, and
        // each later call reports the same error.
        if (!LoadCryptoApi()) api.error = ErrorOr(ERROR_PROC_NOT_FOUND);
    }
    SetLastError(api.error);
    return api.error == 0;
}

Sha256::Sha256() {
    if (!PrepareSha256()) {
        error_ = api.error;
        return;
    }
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which hashing does not need. When both
    // attempts fail, the error kept is that of the second.
    if (!api.acquireContext(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        !api.acquireContext(&provider, nullptr, kXpAesProvider, PROV_RSA_AES,
                            CRYPT_VERIFYCONTEXT)) {
        error_ = ErrorOr(NTE_PROV_TYPE_NOT_DEF);
        return;
    }
    // Stored before the hash is made, so that the destructor releases the provider even when the
    // next step fails.
    provider_ = provider;
    HCRYPTHASH hash = 0;
    if (!api.createHash(provider, CALG_SHA_256, 0, 0, &hash)) {
        error_ = ErrorOr(NTE_BAD_ALGID);
        return;
    }
    hash_ = hash;
}

Sha256::~Sha256() {
    // The hash goes before the provider it was made in. The tests for zero also keep null function
    // pointers from being called after a failed load.
    if (hash_) api.destroyHash(hash_);
    if (provider_) api.releaseContext(provider_, 0);
}

void Sha256::Add(const void* bytes, DWORD size) {
    if (error_ || !size) return;
    if (!api.hashData(hash_, static_cast<const BYTE*>(bytes), size, 0))
        error_ = ErrorOr(NTE_BAD_HASH);
}

DWORD Sha256::Finish(Sha256Digest& digest) {
    if (error_) return error_;
    // Reading the value closes the hash: CryptoAPI takes no more data for it, so a later Add of
    // any bytes ends in an error.
    DWORD size = sizeof digest.bytes;
    if (!api.getHashParam(hash_, HP_HASHVAL, digest.bytes, &size, 0))
        error_ = ErrorOr(NTE_BAD_HASH);
    else if (size != sizeof digest.bytes)
        error_ = NTE_BAD_LEN;
    return error_;
}

DWORD DigestOf(std::string_view bytes, Sha256Digest& digest) {
    Sha256 sha;
    // 600000 bytes go in as 262144, 262144 and 75712. Empty input skips the loop and gives the
    // digest of no bytes.
    for (size_t at = 0; at < bytes.size(); at += kChunkBytes) {
        const size_t left = bytes.size() - at;
        sha.Add(bytes.data() + at, static_cast<DWORD>(left < kChunkBytes ? left : kChunkBytes));
    }
    return sha.Finish(digest);
}

DWORD DigestOfFile(HANDLE file, Sha256Digest& digest, ULONGLONG& size,
                   const std::atomic<bool>& stop) {
    size = 0;
    Sha256 sha;
    if (sha.Error()) return sha.Error();
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return GetLastError();
    std::vector<char> chunk(kChunkBytes);
    for (;;) {
        // Looked at once a chunk, so a stop waits for at most one read and its hashing. The digest
        // is then untouched, and size holds the bytes read so far.
        if (stop) return ERROR_CANCELLED;
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), kChunkBytes, &read, nullptr)) return GetLastError();
        // A read of no bytes is the end of the file; an error from an earlier Add comes out here
        // too.
        if (read == 0) return sha.Finish(digest);
        sha.Add(chunk.data(), read);
        size += read;
    }
}

}  // namespace platform
