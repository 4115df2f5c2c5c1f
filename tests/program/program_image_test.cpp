// The shipped program, the 32-bit file whichever build runs the tests, read from its file as
// Windows XP's loader would read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProgramVersion.h"
#include "tests/program/ProgramImage.h"
#include "tests/program/ProgramUnderTest.h"
#include "tests/program/WindowsXpExports.h"

namespace {

class ProgramFile : public testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = ProgramFileUnderTest();
        image_ = programimage::ReadProgramImage(path_, error_);
    }

    void SetUp() override { ASSERT_EQ(error_, "") << path_; }

    static std::string path_;
    static std::string error_;
    static programimage::ProgramImage image_;
};

std::string ProgramFile::path_;
std::string ProgramFile::error_;
programimage::ProgramImage ProgramFile::image_;

std::string Describe(const programimage::ImportedFunction& function) {
    return function.name.empty() ? "ordinal " + std::to_string(function.ordinal) : function.name;
}

TEST_F(ProgramFile, IsA32BitX86Program) {
    EXPECT_EQ(image_.machine, unsigned{IMAGE_FILE_MACHINE_I386});
    EXPECT_EQ(image_.optionalMagic, unsigned{IMAGE_NT_OPTIONAL_HDR32_MAGIC});
}

// XP is 5.1; its loader refuses a program whose header asks for a later system.
TEST_F(ProgramFile, HeaderVersionsLetWindowsXpLoadIt) {
    struct Field {
        const char* name;
        programimage::Version version;
    };
    for (const Field& field : {Field{"operating system", image_.operatingSystem},
                               Field{"subsystem", image_.subsystem}}) {
        SCOPED_TRACE(field.name);
        const unsigned asNumber = field.version.major * 100 + field.version.minor;
        EXPECT_LE(asNumber, 501u) << field.version.major << "." << field.version.minor;
        EXPECT_GE(field.version.major, 4u);
    }
}

TEST_F(ProgramFile, ImportsOnlySystemDllsThatWindowsXpHas) {
    ASSERT_FALSE(image_.imports.empty());
    for (const programimage::ImportedDll& dll : image_.imports)
        EXPECT_TRUE(windowsxp::HasDll(dll.name))
            << dll.name << " is not a Windows XP system DLL (a runtime DLL must be linked in)";
}

TEST_F(ProgramFile, ImportsOnlyFunctionsThatWindowsXpHas) {
    for (const programimage::ImportedDll& dll : image_.imports) {
        if (!windowsxp::HasDll(dll.name)) continue;  // reported above
        for (const programimage::ImportedFunction& function : dll.functions)
            EXPECT_TRUE(windowsxp::HasFunction(dll.name, function.name))
                << dll.name << "!" << Describe(function)
                << " is not in the Windows XP SP3 allow-set (tests/program/WindowsXpExports.cpp)";
    }
}

// Nothing follows the last section but, in a signed file, the signature the headers point to,
// which starts on an 8-byte boundary and ends the file.
TEST_F(ProgramFile, EndsWhereItsHeadersSay) {
    const programimage::FileSpan& signature = image_.certificateTable;
    if (signature.size == 0) {
        EXPECT_EQ(image_.fileSize, image_.endOfSections) << "bytes after the last section";
        return;
    }
    EXPECT_EQ(signature.offset, (image_.endOfSections + 7) / 8 * 8) << "signature's start";
    EXPECT_EQ(signature.offset + signature.size, image_.fileSize) << "bytes after the signature";
}

// The DLLs a program imports are loaded before its first instruction, so before the DLL
// search guard: a planted copy of one in the update folder would be taken, unless the system
// maps the name to its own copy. It does so for its known DLLs (the KnownDLLs registry list,
// with, on XP, the DLLs those import). These are known on every Windows from XP SP3 on;
// msimg32.dll, version.dll and comctl32.dll, for example, are not.
bool IsKnownDllEverywhere(const std::string& dll) {
    static const char* const known[] = {
        "advapi32.dll", "comdlg32.dll", "gdi32.dll",  "kernel32.dll", "msvcrt.dll",
        "ole32.dll",    "oleaut32.dll", "rpcrt4.dll", "shell32.dll",  "user32.dll"};
    for (const char* name : known)
        if (lstrcmpiA(name, dll.c_str()) == 0) return true;
    return false;
}

TEST_F(ProgramFile, ImportsOnlyDllsAPlantedCopyCannotReplace) {
    for (const programimage::ImportedDll& dll : image_.imports)
        EXPECT_TRUE(IsKnownDllEverywhere(dll.name))
            << dll.name << " is looked for in the program's folder before the system folder";
}

// A function that Windows forwards to a DLL outside the known ones is loaded from wherever
// the loader finds that DLL first, the program's own folder included: advapi32's
// SystemFunction036 (RtlGenRandom), 040 and 041 go to cryptbase.dll from Windows 7 on, its
// CryptoAPI functions to cryptsp.dll (the program takes those from the system folder's
// cryptsp.dll itself). The import table shows only the forwarding DLL's name.
TEST_F(ProgramFile, ImportsNoFunctionForwardedOutOfTheKnownDlls) {
    const char* const forwarded[] = {
        "SystemFunction036",    "SystemFunction040",  "SystemFunction041", "CryptAcquireContextA",
        "CryptAcquireContextW", "CryptCreateHash",    "CryptHashData",     "CryptGetHashParam",
        "CryptDestroyHash",     "CryptReleaseContext"};
    for (const programimage::ImportedDll& dll : image_.imports)
        for (const programimage::ImportedFunction& function : dll.functions)
            for (const char* name : forwarded)
                EXPECT_NE(function.name, name) << dll.name << " forwards it out of the known DLLs";
}

// A delay-loaded import fails only when first called; the allow-set check covers none.
TEST_F(ProgramFile, LoadsNoDllOnDemand) { EXPECT_FALSE(image_.hasDelayLoadImports); }

// The embedded application manifest, as the system reads it: resource type 24, id 1.
std::string ReadManifest(const std::string& program) {
    HMODULE file = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!file) return "";
    std::string text;
    if (HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        HGLOBAL loaded = LoadResource(file, found);
        const char* bytes = static_cast<const char*>(LockResource(loaded));
        if (bytes) text.assign(bytes, SizeofResource(file, found));
    }
    FreeLibrary(file);
    return text;
}

// The text of the first element named tag, from '<' to '>'; empty when there is none.
std::string Element(const std::string& xml, const std::string& tag) {
    size_t start = xml.find("<" + tag);
    if (start == std::string::npos) return "";
    size_t end = xml.find('>', start);
    return end == std::string::npos ? "" : xml.substr(start, end + 1 - start);
}

// It runs as the user; only the steps that need an administrator go to an elevated instance.
TEST_F(ProgramFile, ManifestAsksToRunAsTheUser) {
    const std::string manifest = ReadManifest(path_);
    ASSERT_NE(manifest, "") << "no application manifest in " << path_;
    const std::string request = Element(manifest, "requestedExecutionLevel");
    EXPECT_NE(request.find("level=\"asInvoker\""), std::string::npos) << request;
    EXPECT_NE(request.find("uiAccess=\"false\""), std::string::npos) << request;
    EXPECT_NE(Element(manifest, "trustInfo"), "");
}

TEST_F(ProgramFile, ManifestNamesTheProgramsVersion) {
    const std::string identity = Element(ReadManifest(path_), "assemblyIdentity");
    EXPECT_NE(identity.find(std::string(" version=\"") + PROGRAM_VERSION_TEXT + "\""),
              std::string::npos)
        << identity;
    EXPECT_NE(identity.find(" name=\"SkorelSystems.Update\""), std::string::npos) << identity;
}

TEST_F(ProgramFile, ManifestDeclaresEveryWindowsFromVistaOn) {
    struct System {
        const char* name;
        const char* id;
    };
    const System systems[] = {
        {"Windows Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
        {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
        {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
        {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
        {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
    };
    const std::string manifest = ReadManifest(path_);
    ASSERT_NE(manifest, "") << "no application manifest in " << path_;
    const size_t section = manifest.find("<compatibility");
    ASSERT_NE(section, std::string::npos) << "no compatibility section";
    const std::string compatibility = manifest.substr(section);
    for (const System& system : systems)
        EXPECT_NE(compatibility.find(std::string("<supportedOS Id=\"") + system.id + "\""),
                  std::string::npos)
            << system.name;
}

// Per monitor v2 where Windows has it, else system-aware; each element in the namespace its
// Windows reads it from, so that a wrong one is not silently ignored.
TEST_F(ProgramFile, ManifestDeclaresDpiAwareness) {
    const std::string manifest = ReadManifest(path_);
    ASSERT_NE(manifest, "") << "no application manifest in " << path_;
    const std::string application = Element(manifest, "application xmlns");
    EXPECT_NE(application.find("\"urn:schemas-microsoft-com:asm.v3\""), std::string::npos)
        << application;
    const std::string aware = Element(manifest, "dpiAware");
    EXPECT_NE(aware.find("\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\""),
              std::string::npos)
        << aware;
    EXPECT_NE(manifest.find(aware + "true</dpiAware>"), std::string::npos) << manifest;
    const std::string awareness = Element(manifest, "dpiAwareness");
    EXPECT_NE(awareness.find("\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\""),
              std::string::npos)
        << awareness;
    EXPECT_NE(manifest.find(awareness + "PerMonitorV2, System</dpiAwareness>"), std::string::npos)
        << manifest;
}

// Windows shows the icon at the size of the place (16 to 48 pixels in the title bar, the task
// bar and Explorer at 100 to 300 %, 256 in Explorer's large views): each size is there, or it
// is stretched from another and blurs.
TEST_F(ProgramFile, IconHoldsAnImageForEachScale) {
    HMODULE file = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(file) << path_;
    std::vector<int> sizes;
    if (HRSRC found = FindResourceA(file, "MAINICON", MAKEINTRESOURCEA(14))) {
        const BYTE* group = static_cast<const BYTE*>(LockResource(LoadResource(file, found)));
        // The group's header is 6 bytes, then 14 bytes an image: its width first, 0 for 256.
        const int count = group[4] | group[5] << 8;
        for (int i = 0; i < count; ++i)
            sizes.push_back(group[6 + 14 * i] ? group[6 + 14 * i] : 256);
    }
    FreeLibrary(file);
    for (int size : {16, 20, 24, 32, 40, 48, 256})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end())
            << size << " x " << size;
}

}  // namespace
