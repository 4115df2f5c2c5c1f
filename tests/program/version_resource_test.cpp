// The program's version resource, read back from its file through the system's version API,
// as Explorer's Details tab and a deployment tool's detection rule read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ProgramVersion.h"
#include "tests/program/ProgramUnderTest.h"

namespace {

// Laid straight over the bytes of the resource's Translation value, so the order and width of the
// two fields matter: 16 bits of language, then 16 bits of code page, 4 bytes an entry.
struct Translation {
    WORD language;
    WORD codePage;
};

// Written out here, not taken from the resource script, so that a text changed there shows.
struct StringTable {
    // The table's key in the resource: the language and code page as eight hexadecimal digits. It
    // has to agree with translation: in 040D04E7, 040D is the language and 04E7 is 1255.
    const char* block;
    Translation translation;
    const wchar_t* companyName;
    const wchar_t* fileDescription;
    const wchar_t* legalCopyright;
    const wchar_t* productName;
};

const StringTable kHebrew = {"040D04E7",
                             {0x040D, 1255},
                             L"סקורל מערכות",
                             L"עדכון גרסה למערכת סקורל",
                             L"© 2026 סקורל מערכות",
                             L"מערכת סקורל"};
const StringTable kEnglish = {"040904E4",
                              {0x0409, 1252},
                              L"Skorel Systems",
                              L"Skorel system version update",
                              L"© 2026 Skorel Systems",
                              L"Skorel system"};

// The resource is read once for the whole suite into static data that the tests only query.
// Reading it reports nothing itself: empty data_ is the sign of failure, and SetUp turns that into
// a failure of each test before its body runs.
class VersionResource : public testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = ProgramFileUnderTest();
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        // The buffer already has its full size here, so a failed read must empty it, or SetUp
        // would take the zeros for a resource.
        if (!GetFileVersionInfoA(path_.c_str(), 0, size, data_.data())) data_.clear();
    }

    void SetUp() override { ASSERT_FALSE(data_.empty()) << "no version resource in " << path_; }

    // Gives a pointer into data_, not a copy: it holds while data_ is unchanged and is not to be
    // freed. A missing value gives null. The length counts bytes for the root block and the
    // Translation list, but characters for a string.
    static const void* Value(const std::wstring& name, UINT& length) {
        void* value = nullptr;
        length = 0;
        if (!VerQueryValueW(data_.data(), name.c_str(), &value, &length)) return nullptr;
        return value;
    }

    // A text of a string table; absent gives "(absent)".
    static std::wstring Text(const char* block, const wchar_t* field) {
        // Builds a path such as \StringFileInfo\040D04E7\CompanyName. Copying the block char by
        // char into wide characters works because it holds only ASCII digits and letters.
        const std::wstring name =
            L"\\StringFileInfo\\" + std::wstring(block, block + lstrlenA(block)) + L"\\" + field;
        UINT length = 0;
        const auto* text = static_cast<const wchar_t*>(Value(name, length));
        return text ? std::wstring(text) : L"(absent)";
    }

    static std::string path_;
    static std::vector<char> data_;
};

std::string VersionResource::path_;
std::vector<char> VersionResource::data_;

// For the failure message: the wide text as UTF-8.
std::string Utf8(const std::wstring& text) {
    // With -1 as the length, the size includes the closing null, hence the size - 1 below: five
    // Hebrew letters give 11, and a string of 10 bytes. A failed conversion gives 0 and so an
    // empty text.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

TEST_F(VersionResource, NumbersAreTheProgramsVersion) {
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Value(L"\\", length));
    ASSERT_NE(fixed, nullptr);
    // Checked before any field is read, as a shorter value would be read past its end.
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(PROGRAM_VERSION_MINOR, PROGRAM_VERSION_MAJOR);
    const DWORD low = MAKELONG(PROGRAM_VERSION_TWEAK, PROGRAM_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    EXPECT_EQ(fixed->dwFileOS, DWORD{VOS_NT_WINDOWS32});
    // Only the bits that the mask declares valid count, so the others cannot fail the test.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "debug or pre-release marks";
}

// Windows picks the string table by the Translation list: one entry for each table.
TEST_F(VersionResource, TranslationsAreHebrewThenEnglish) {
    UINT length = 0;
    const auto* list =
        static_cast<const Translation*>(Value(L"\\VarFileInfo\\Translation", length));
    ASSERT_NE(list, nullptr);
    // An exact length makes a third table fail the test and keeps both reads of the loop within
    // the value.
    ASSERT_EQ(length, 2 * sizeof(Translation));
    for (size_t i = 0; i < 2; ++i) {
        const Translation& expected = i == 0 ? kHebrew.translation : kEnglish.translation;
        EXPECT_EQ(list[i].language, expected.language) << "entry " << i;
        EXPECT_EQ(list[i].codePage, expected.codePage) << "entry " << i;
    }
}

TEST_F(VersionResource, StringTablesHoldEveryField) {
    const std::wstring version(PROGRAM_VERSION_TEXT,
                               PROGRAM_VERSION_TEXT + sizeof PROGRAM_VERSION_TEXT - 1);
    for (const StringTable& table : {kHebrew, kEnglish}) {
        // The same fields are compared for both tables, so the trace tells which one a failure
        // belongs to.
        SCOPED_TRACE(table.block);
        const struct {
            const wchar_t* field;
            std::wstring expected;
        } fields[] = {
            {L"CompanyName", table.companyName},
            {L"FileDescription", table.fileDescription},
            {L"FileVersion", version},
            {L"InternalName", L"update"},
            {L"LegalCopyright", table.legalCopyright},
            {L"OriginalFilename", L"update.exe"},
            {L"ProductName", table.productName},
            {L"ProductVersion", version},
        };
        for (const auto& field : fields)
            EXPECT_EQ(Text(table.block, field.field), field.expected)
                << Utf8(field.field) << ": " << Utf8(Text(table.block, field.field));
    }
}

}  // namespace
