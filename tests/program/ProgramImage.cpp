/*
 * Loads a whole program file into memory and takes from its headers what a loader would look at.
 * The DOS header leads to the PE signature, then come the file header, the optional header and the
 * section table. Import addresses are relative to the loaded image, so each goes through the
 * section table to become a file offset, and each read at that offset is checked against the
 * file's length. Failures go up as false until the top function words them as an error.
 */
#include "tests/program/ProgramImage.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace programimage {
namespace {

// The file's bytes, with reads checked against its length: a damaged file gives an error,
// never a read outside it.
class FileBytes {
public:
    explicit FileBytes(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

    size_t Size() const { return bytes_.size(); }

    template <typename T>
    bool Read(size_t offset, T& value) const {
        // Compared by subtraction, since offset plus size could wrap around; the first test keeps
        // the subtraction from going below zero. In a file of 100 bytes a DWORD at 96 is read, one
        // at 97 refused.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return true;
    }

    bool ReadText(size_t offset, std::string& text) const {
        if (offset >= bytes_.size()) return false;
        const char* start = bytes_.data() + offset;
        // The terminator must lie within the file, or the text would run past the buffer.
        const void* end = std::memchr(start, '\0', bytes_.size() - offset);
        if (!end) return false;
        text.assign(start, static_cast<const char*>(end));
        return true;
    }

private:
    std::vector<char> bytes_;
};

// Maps an address relative to the loaded image to its place in the file.
class Sections {
public:
    Sections(const FileBytes& file, size_t first, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            IMAGE_SECTION_HEADER header;
            // A table cut short keeps the headers read so far; an address in a lost section then
            // maps nowhere.
            if (!file.Read(first + i * sizeof header, header)) break;
            sections_.push_back(header);
        }
    }

    bool ToFileOffset(DWORD rva, size_t& offset) const {
        for (const IMAGE_SECTION_HEADER& section : sections_) {
            DWORD size = section.Misc.VirtualSize > section.SizeOfRawData ? section.Misc.VirtualSize
                                                                          : section.SizeOfRawData;
            // With a section at address 0x1000 and file position 0x400, rva 0x1010 gives offset
            // 0x410. Testing the lower bound first keeps the unsigned difference from wrapping.
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
                offset = section.PointerToRawData + (rva - section.VirtualAddress);
                return true;
            }
        }
        return false;
    }

    size_t EndInFile() const {
        size_t end = 0;
        for (const IMAGE_SECTION_HEADER& section : sections_)
            if (section.SizeOfRawData != 0)
                end = std::max<size_t>(end, section.PointerToRawData + section.SizeOfRawData);
        return end;
    }

private:
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

bool ReadTextAt(const FileBytes& file, const Sections& sections, DWORD rva, std::string& text) {
    size_t offset;
    return sections.ToFileOffset(rva, offset) && file.ReadText(offset, text);
}

// One DLL's list of 32-bit thunks, ended by a zero one.
bool ReadImportedFunctions(const FileBytes& file, const Sections& sections, DWORD listRva,
                           ImportedDll& dll) {
    size_t offset;
    if (!sections.ToFileOffset(listRva, offset)) return false;
    for (;; offset += sizeof(DWORD)) {
        DWORD thunk;
        if (!file.Read(offset, thunk)) return false;
        if (thunk == 0) return true;
        ImportedFunction function;
        // The top bit marks an import by number: 0x80000010 is ordinal 16 and the name stays
        // empty. Otherwise the thunk is the address of a two-byte hint with the name behind it.
        if (thunk & IMAGE_ORDINAL_FLAG32) {
            function.ordinal = IMAGE_ORDINAL32(thunk);
        } else if (!ReadTextAt(file, sections, thunk + sizeof(WORD), function.name)) {
            return false;  // past the hint
        }
        dll.functions.push_back(function);
    }
}

bool ReadImports(const FileBytes& file, const Sections& sections, DWORD directoryRva,
                 std::vector<ImportedDll>& imports) {
    size_t offset;
    if (!sections.ToFileOffset(directoryRva, offset)) return false;
    for (;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!file.Read(offset, descriptor)) return false;
        // The list carries no count; this closing entry ends it, and running off the file first is
        // a failure.
        if (descriptor.Name == 0 && descriptor.FirstThunk == 0) return true;
        ImportedDll dll;
        if (!ReadTextAt(file, sections, descriptor.Name, dll.name)) return false;
        // The name list is the one the loader leaves unchanged; old linkers wrote only the
        // address list.
        DWORD list =
            descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
        if (!ReadImportedFunctions(file, sections, list, dll)) return false;
        imports.push_back(dll);
    }
}

}  // namespace

ProgramImage ReadProgramImage(const std::string& path, std::string& error) {
    ProgramImage image;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return image;
    }
    FileBytes file{std::vector<char>(std::istreambuf_iterator<char>(in), {})};

    IMAGE_DOS_HEADER dos;
    DWORD signature;
    // Magic is tested before e_lfanew is used. A negative e_lfanew turns into a huge offset, which
    // Read refuses.
    if (!file.Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !file.Read(dos.e_lfanew, signature) || signature != IMAGE_NT_SIGNATURE) {
        error = path + " is not a PE program file";
        return image;
    }
    const size_t fileHeaderAt = dos.e_lfanew + sizeof signature;
    const size_t optionalAt = fileHeaderAt + sizeof(IMAGE_FILE_HEADER);
    IMAGE_FILE_HEADER header;
    IMAGE_OPTIONAL_HEADER32 optional;
    if (!file.Read(fileHeaderAt, header) || !file.Read(optionalAt, optional)) {
        error = path + ": headers cut short";
        return image;
    }
    // Set before the format check, so a caller can still see both values of a file refused as not
    // PE32.
    image.machine = header.Machine;
    image.optionalMagic = optional.Magic;
    if (optional.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        error = path + " is not a 32-bit (PE32) program file";
        return image;
    }
    image.operatingSystem = {optional.MajorOperatingSystemVersion,
                             optional.MinorOperatingSystemVersion};
    image.subsystem = {optional.MajorSubsystemVersion, optional.MinorSubsystemVersion};

    // The section table follows the optional header's stated size, which may differ from the
    // structure's.
    const Sections sections(file, optionalAt + header.SizeOfOptionalHeader,
                            header.NumberOfSections);
    // Entries beyond the count the header states are taken as absent, with address and size zero.
    auto directory = [&](unsigned entry) {
        return entry < optional.NumberOfRvaAndSizes ? optional.DataDirectory[entry]
                                                    : IMAGE_DATA_DIRECTORY{};
    };
    const IMAGE_DATA_DIRECTORY imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    // No import directory is no error. After an unreadable one, the DLLs completed before the
    // failure stay in the list and the remaining fields are still filled, so callers must look at
    // error.
    if (imports.VirtualAddress != 0 &&
        !ReadImports(file, sections, imports.VirtualAddress, image.imports)) {
        error = path + ": import directory unreadable";
    }
    image.hasDelayLoadImports = directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size != 0;
    image.fileSize = file.Size();
    // The headers' size is the lower limit, for a file whose sections hold no data.
    image.endOfSections = std::max<size_t>(optional.SizeOfHeaders, sections.EndInFile());
    // The one directory entry that holds a file offset, not an address in the loaded image.
    const IMAGE_DATA_DIRECTORY security = directory(IMAGE_DIRECTORY_ENTRY_SECURITY);
    image.certificateTable = {security.VirtualAddress, security.Size};
    return image;
}

}  // namespace programimage
