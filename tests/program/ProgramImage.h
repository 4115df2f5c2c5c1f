#pragma once

#include <string>
#include <vector>

// What a 32-bit Windows program file tells the system loader before it runs: read from the
// file's PE headers and import directory.
namespace programimage {

struct ImportedFunction {
    std::string name;  // empty when imported by ordinal
    unsigned ordinal = 0;
};

struct ImportedDll {
    std::string name;
    std::vector<ImportedFunction> functions;
};

struct Version {
    unsigned major = 0;
    unsigned minor = 0;
};

// Where a part of the file lies, by file offset.
struct FileSpan {
    size_t offset = 0;
    size_t size = 0;
};

struct ProgramImage {
    unsigned machine = 0;        // IMAGE_FILE_MACHINE_I386 for a 32-bit x86 program
    unsigned optionalMagic = 0;  // IMAGE_NT_OPTIONAL_HDR32_MAGIC for PE32
    Version operatingSystem;
    Version subsystem;
    std::vector<ImportedDll> imports;
    bool hasDelayLoadImports = false;
    size_t fileSize = 0;
    size_t endOfSections = 0;   // end of the headers and the last section's data in the file
    FileSpan certificateTable;  // the Authenticode signature; size 0 when unsigned
};

// Reads the program file; on a file that is not a readable PE32 image, error says why.
ProgramImage ReadProgramImage(const std::string& path, std::string& error);

}  // namespace programimage
