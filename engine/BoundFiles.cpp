#include "engine/BoundFiles.h"

namespace {

const char kResourceName[] = "UPDATEFILES";

// The line's next field, up to the separator, which is passed over. False when there is none.
bool TakeField(std::string_view& text, char separator, std::string_view& field) {
    const size_t end = text.find(separator);
    if (end == std::string_view::npos || end == 0) return false;
    field = text.substr(0, end);
    text.remove_prefix(end + 1);
    return true;
}

// Decimal digits with no sign and no leading zero, below 2^63.
bool SizeFrom(std::string_view digits, ULONGLONG& size) {
    if (digits.empty() || digits.size() > 18 || (digits[0] == '0' && digits.size() > 1))
        return false;
    size = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9') return false;
        size = size * 10 + static_cast<ULONGLONG>(digit - '0');
    }
    return true;
}

bool ParseEntry(std::string_view& text, const char* name, BoundFile& file) {
    std::string_view field;
    if (!TakeField(text, ' ', field) || field != name) return false;
    if (!TakeField(text, ' ', field) || !SizeFrom(field, file.size)) return false;
    return TakeField(text, '\n', field) && platform::DigestFromHex(field, file.digest);
}

// False when the program has no such resource; one that cannot be read gives an empty table.
bool OwnResource(std::string_view& table) {
    HRSRC found = FindResourceA(nullptr, kResourceName, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return false;
    const void* bytes = LockResource(LoadResource(nullptr, found));
    if (bytes)
        table = std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found));
    return true;
}

}  // namespace

BoundFiles ParseBoundFiles(std::string_view table) {
    BoundFiles bound;
    bound.kind = BoundFiles::Unreadable;
    const std::string_view header(kBoundFilesHeader, sizeof kBoundFilesHeader - 1);
    if (table.substr(0, header.size()) != header) return bound;
    table.remove_prefix(header.size());
    for (size_t step = 0; step < std::size(kCopyPlan); ++step)
        if (!ParseEntry(table, kCopyPlan[step].source, bound.files[step])) return bound;
    // The resource compiler may pad the data with zeros.
    if (table.find_first_not_of('\0') != std::string_view::npos) return bound;
    bound.kind = BoundFiles::Bound;
    return bound;
}

const BoundFiles& BoundFilesOfThisProgram() {
    static bool read = false;
    static BoundFiles bound;
    if (!read) {
        read = true;
        std::string_view table;
        if (OwnResource(table)) bound = ParseBoundFiles(table);
    }
    return bound;
}

const char* BindingDescription(const BoundFiles& bound) {
    switch (bound.kind) {
        case BoundFiles::Bound:
            return "bound build: the update's 8 files are checked against the sizes and SHA-256 "
                   "digests bound into this program before anything is written";
        case BoundFiles::Unreadable:
            return "bound build, but the files bound into this program cannot be read: nothing "
                   "is taken";
        case BoundFiles::Unbound:
            break;
    }
    return "unbound build: no files are bound into this program, the update's files are copied "
           "as they are, unchecked";
}

bool BindingTakes(const BoundFiles& bound, int step, std::string_view bytes) {
    if (bound.kind == BoundFiles::Unbound) return true;
    if (bound.kind != BoundFiles::Bound || step < 0 ||
        step >= static_cast<int>(std::size(kCopyPlan)))
        return false;
    const BoundFile& file = bound.files[step];
    platform::Sha256Digest digest;
    return bytes.size() == file.size && platform::DigestOf(bytes, digest) == 0 &&
           digest == file.digest;
}
