/*
 * Checks reading the desktop folder from the registry and writing the installation path to it,
 * comparing what ReadDesktopFolder and SaveInstallPath do with raw values set and read through the
 * testregistry helpers. Two tables drive the parameterised tests, and single tests cover missing
 * values and keys, refused keys and a failing data read. The tests share the registry's state, so
 * values and keys they depend on are stored or removed before the call. DeniedKey and
 * ScopedRegistryApi objects must stay alive during the call they affect.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/InstallationRecord.h"
#include "platform/Registry.h"
#include "platform/RegistryApi.h"
#include "tests/support/TestRegistry.h"

using testregistry::kInstallation;
using testregistry::kShellFolders;
using testregistry::ReadValue;
using testregistry::SetValue;

namespace {

using namespace std::string_literals;

// Desktop data as stored, and what reading it must give (nullptr: the read raises the error).
struct DesktopCase {
    const char* name;
    DWORD type;
    // A std::string, since the stored bytes may hold zeros: a row's length counts each of them,
    // the last included.
    std::string data;
    const char* expected;
};

// googletest finds this through the argument's namespace and uses it to show the parameter, so it
// must stay in the same namespace as the type.
void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }

const char kInvalidType[] = "Invalid data type for 'desktop'";

// The s suffix keeps embedded zeros: "\0"s is one byte, ""s none. Empty data is expected to give
// an empty text even under the number and binary types, which raise once they hold bytes.
const DesktopCase kDesktopCases[] = {
    {"StringWithItsZero", REG_SZ, "e:\\desktop\0"s, "e:\\desktop"},
    {"ExpandableStringIsNotExpanded", REG_EXPAND_SZ, "%USERPROFILE%\\Desktop\0"s,
     "%USERPROFILE%\\Desktop"},
    {"StringWithoutAZero", REG_SZ, "e:\\no zero"s, "e:\\no zero"},
    {"ExpandableStringWithoutAZero", REG_EXPAND_SZ, "e:\\x"s, "e:\\x"},
    {"StringCutAtItsFirstZero", REG_SZ, "e:\\first\0e:\\second\0"s, "e:\\first"},
    {"HebrewString", REG_SZ, "e:\\\xf9\xe5\xec\xe7\xef \xe4\xf2\xe1\xe5\xe3\xe4\0"s,
     "e:\\\xf9\xe5\xec\xe7\xef \xe4\xf2\xe1\xe5\xe3\xe4"},
    {"LongString", REG_SZ, std::string(70000, 'x') + '\0', nullptr},
    {"EmptyString", REG_SZ, ""s, ""},
    {"OnlyAZero", REG_SZ, "\0"s, ""},
    {"EmptyNumber", REG_DWORD, ""s, ""},
    {"EmptyBinary", REG_BINARY, ""s, ""},
    {"Number", REG_DWORD, "\x01\x00\x00\x00"s, kInvalidType},
    {"MultiString", REG_MULTI_SZ, "e:\\a\0e:\\b\0\0"s, kInvalidType},
    {"Binary", REG_BINARY, "e:\\desktop"s, kInvalidType},
    {"NoType", REG_NONE, "e:\\desktop\0"s, kInvalidType},
};

class ReadDesktopFolderTest : public testing::TestWithParam<DesktopCase> {
protected:
    // The value would otherwise outlast its case, as the registry is shared by the tests.
    void TearDown() override {
        testregistry::DeleteValue(HKEY_CURRENT_USER, kShellFolders, "desktop");
    }
};

TEST_P(ReadDesktopFolderTest, GivesTheStringOrRaises) {
    const DesktopCase& c = GetParam();
    SetValue(HKEY_CURRENT_USER, kShellFolders, "desktop", c.type, c.data);

    // Compares addresses, not text: a row expects the error only if it names kInvalidType itself.
    // A literal with the same words would not be sure to match.
    if (c.expected == kInvalidType) {
        try {
            ReadDesktopFolder();
            // Reached only if the call returns. An exception of another type passes the handler
            // and googletest reports it as a failure.
            ADD_FAILURE() << "no error raised";
        } catch (const platform::RegistryError& error) {
            EXPECT_STREQ(error.what(), kInvalidType);
        }
    } else if (c.expected) {
        EXPECT_EQ(ReadDesktopFolder(), c.expected);
    } else {
        // With a null expectation the whole text must come back without its final zero: the long
        // row stores 70001 bytes and expects 70000.
        EXPECT_EQ(ReadDesktopFolder(), c.data.substr(0, c.data.size() - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopValues, ReadDesktopFolderTest, testing::ValuesIn(kDesktopCases),
                         [](const testing::TestParamInfo<DesktopCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadDesktopFolder, MissingValueGivesAnEmptyText) {
    testregistry::DeleteValue(HKEY_CURRENT_USER, kShellFolders, "desktop");
    EXPECT_EQ(ReadDesktopFolder(), "");
}

TEST(ReadDesktopFolder, MissingKeyIsCreatedAndGivesAnEmptyText) {
    const char parent[] = "software\\microsoft\\windows\\currentversion\\explorer";
    HKEY explorer;
    // Must be an ASSERT, as the handle is used right after.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, parent, 0, KEY_ALL_ACCESS, &explorer),
              ERROR_SUCCESS);
    RegDeleteKeyA(explorer, "shell folders");
    RegCloseKey(explorer);

    EXPECT_EQ(ReadDesktopFolder(), "");

    HKEY created;
    // RegOpenKeyExA never creates a key, so success here shows that the read did.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &created),
              ERROR_SUCCESS);
    RegCloseKey(created);
}

TEST(ReadDesktopFolder, KeyThatCannotBeOpenedGivesAnEmptyText) {
    SetValue(HKEY_CURRENT_USER, kShellFolders, "desktop", REG_SZ, "e:\\desktop"s + '\0');
    {
        testregistry::DeniedKey denied(HKEY_CURRENT_USER, kShellFolders);
        EXPECT_EQ(ReadDesktopFolder(), "");
    }
    // Once the refusal ends the value reads normally, so the empty text above came from the
    // refusal and not from a missing value.
    EXPECT_EQ(ReadDesktopFolder(), "e:\\desktop");
}

TEST(ReadDesktopFolder, FailedDataReadRaises) {
    // Stored first, so that there is data whose read can fail. Unlike a key that cannot be opened,
    // this failure must raise.
    SetValue(HKEY_CURRENT_USER, kShellFolders, "desktop", REG_SZ, "e:\\desktop"s + '\0');
    platform::ScopedRegistryApi scoped(testregistry::kFailingDataRead);

    try {
        ReadDesktopFolder();
        ADD_FAILURE() << "no error raised";
    } catch (const platform::RegistryError& error) {
        EXPECT_STREQ(error.what(), "Failed to get data for 'desktop'");
    }
}

struct FolderCase {
    const char* name;
    std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

const FolderCase kFolderCases[] = {
    {"Found", "d:\\apps\\sys"},
    {"DriveRoot", "c:"},
    {"Empty", ""},
    {"TrailingBackslash", "f:\\typed\\"},
    {"Blanks", " f:\\blank "},
    {"Hebrew", "e:\\\xf1\xf7\xe5\xf8\xec"},
    {"Long", std::string(300, 'p')},
};

class SaveInstallPathTest : public testing::TestWithParam<FolderCase> {
protected:
    // The value goes first, because RegDeleteKeyA refuses a key that has subkeys and an old value
    // would then survive. Results are not checked: there may be nothing to delete.
    void SetUp() override {
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, kInstallation, "path");
        RegDeleteKeyA(HKEY_CURRENT_CONFIG, kInstallation);
    }
};

TEST_P(SaveInstallPathTest, WritesTheTextWithItsZeroUnderTheCurrentConfiguration) {
    const std::string& folder = GetParam().folder;
    SaveInstallPath(folder);

    const auto value = ReadValue(HKEY_CURRENT_CONFIG, kInstallation, "path");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // Compares all bytes and the length, so the zero must be stored too: one byte for the empty
    // folder, 301 for the long one.
    EXPECT_EQ(value->data, folder + '\0');
    EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kInstallation, "path"));
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, kInstallation, "path"));
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveInstallPathTest, testing::ValuesIn(kFolderCases),
                         [](const testing::TestParamInfo<FolderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SaveInstallPath, OverwritesAnEarlierValue) {
    // The longer text comes first, so any tail left by it would show: exactly three bytes must
    // remain.
    SaveInstallPath("d:\\a much longer folder than the next");
    SaveInstallPath("e:");
    const auto value = ReadValue(HKEY_CURRENT_CONFIG, kInstallation, "path");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "e:"s + '\0');
}

TEST(SaveInstallPath, RefusedKeyRaises) {
    testregistry::DeniedKey denied(HKEY_CURRENT_CONFIG, kInstallation);
    try {
        SaveInstallPath("d:\\apps\\sys");
        ADD_FAILURE() << "no error raised";
    } catch (const platform::RegistryError& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'path'");
    }
}

TEST(RegistryKey, LeadingBackslashIsTakenFromTheRoot) {
    // Opened before the plain spelling, so its success cannot depend on that one.
    const platform::RegistryKey key(HKEY_CURRENT_CONFIG, "\\software\\skorel systems\\skorel");
    EXPECT_TRUE(key.IsOpen());
    const platform::RegistryKey plain(HKEY_CURRENT_CONFIG, "software\\skorel systems\\skorel");
    EXPECT_TRUE(plain.IsOpen());
}

}  // namespace
