// What the elevated instance takes, by the text of a path, the bytes of an icon and the access
// lists on a path, and the pipe it is reached by.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "engine/boundary/ElevatedRules.h"
#include "engine/boundary/HandOver.h"
#include "engine/InstallPath.h"
#include "platform/MessagePipe.h"
#include "platform/Security.h"
#include "tests/support/LimitedToken.h"

namespace {

using namespace std::string_literals;

struct PathCase {
    const char* path;
    bool installation;  // a folder the elevated instance may write into
    bool record;        // a folder it may record
};

const PathCase kPathCases[] = {
    {"c:\\apps\\sys", true, true},
    {"c:", true, true},
    {"C:\\Program Files\\Skorel\\sys", true, true},
    {"c:\\", false, false},
    {"c:\\apps\\sys\\", false, false},
    {"c:\\apps\\..\\sys", false, false},
    {"c:\\apps\\.\\sys", false, false},
    {"c:\\apps\\\\sys", false, false},
    {"c:\\apps\\sys.", false, false},
    {"c:\\apps\\sys ", false, false},
    {"c:\\apps\\sys:stream", false, false},
    {"c:/apps/sys", false, false},
    {"\\\\?\\c:\\apps\\sys", false, false},
    {"\\\\.\\c:\\apps\\sys", false, false},
    {"\\\\?\\UNC\\host\\share", false, false},
    {"\\\\host\\share\\sys", false, true},
    {"\\\\host\\share", false, true},
    {"\\\\host", false, false},
    {"\\\\host\\\\sys", false, false},
    {"\\\\.\\pipe\\x", false, false},
    {"c:\\apps\\s\ty", false, false},
    {"c:\\apps\\s\"y", false, false},
    {"apps\\sys", false, false},
    {"", false, false},
};

TEST(ElevatedPathRules, OnlyPlainPathsAreTaken) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPlainDrivePath(c.path), c.installation);
        EXPECT_EQ(IsPlainRecordPath(c.path), c.record);
    }
    const std::string longest = "c:\\" + std::string(MAX_PATH - 4, 'a');
    EXPECT_TRUE(IsPlainDrivePath(longest));
    EXPECT_FALSE(IsPlainDrivePath(longest + "a")) << "MAX_PATH characters";
}

TEST(DevicePath, RawAndDeviceFormsAreNoFolder) {
    for (const char* path : {"\\\\.\\d:\\sk", "\\\\?\\d:\\sk", "//./d:/sk", "\\\\?\\UNC\\h\\s"})
        EXPECT_TRUE(IsDevicePath(path)) << path;
    for (const char* path : {"d:\\sk", "\\\\host\\share", "\\\\.host\\s", ".\\sk", "\\\\"})
        EXPECT_FALSE(IsDevicePath(path)) << path;
}

std::string Icon(int entries, unsigned size, unsigned offset, size_t imageBytes) {
    std::string bytes = "\0\0\1\0"s + static_cast<char>(entries) + '\0';
    for (int entry = 0; entry < entries; ++entry) {
        bytes += std::string(8, '\x10');
        for (unsigned value : {size, offset})
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
    }
    return bytes + std::string(imageBytes, 'i');
}

TEST(IconCheck, HeaderAndEveryEntryWithinTheFile) {
    EXPECT_TRUE(IsIconFile(Icon(1, 4, 22, 4)));
    EXPECT_TRUE(IsIconFile(Icon(2, 4, 38, 4))) << "two entries, one image";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case kCases[] = {
        {"text", "not an icon at all"},
        {"empty", ""},
        {"a cursor", "\0\0\2\0\1\0"s + Icon(1, 4, 22, 4).substr(6)},
        {"reserved not 0", "\1\0"s + Icon(1, 4, 22, 4).substr(2)},
        {"no entry", Icon(0, 0, 0, 0)},
        {"entries cut short", Icon(2, 4, 38, 4).substr(0, 30)},
        {"image beyond the end", Icon(1, 5, 22, 4)},
        {"image starting beyond the end", Icon(1, 1, 27, 4)},
        {"image in the header", Icon(1, 4, 2, 4)},
        {"an empty image", Icon(1, 0, 22, 4)},
        {"a size that wraps", Icon(1, 0xFFFFFFF0u, 22, 4)},
    };
    for (const Case& c : kCases) EXPECT_FALSE(IsIconFile(c.bytes)) << c.name;
}

// Descriptors as Windows gives them: owner and group, and the access list. Rights in numbers
// where the text form has none for files (0x2 add a file, 0x4 add a folder, 0x40 delete what
// the folder holds).
const char kAdministratorsOnly[] = "O:BAG:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;AU)";

std::string AdministratorsOnlyAnd(const char* entry) {
    return std::string(kAdministratorsOnly) + entry;
}

// The user's token as a standard user has it (the administrators' group deny-only), and an
// administrator's own: Wine's AccessCheck answers both as Windows does.
class AccessRule : public testing::Test {
protected:
    void SetUp() override {
        standard_ = limitedtoken::AdministratorsDeniedToken(TokenImpersonation);
        administrator_ = platform::IdentityTokenOf(GetCurrentProcess());
        ASSERT_TRUE(standard_);
        ASSERT_TRUE(administrator_);
    }
    void TearDown() override {
        CloseHandle(standard_);
        CloseHandle(administrator_);
    }

    // The path's folders, the root first, then the entry ("" for none), by their descriptors.
    static std::optional<bool> MayChange(HANDLE token, const std::vector<std::string>& folders,
                                         const std::string& entry) {
        std::vector<std::unique_ptr<platform::SecurityDescriptor>> made;
        std::vector<PSECURITY_DESCRIPTOR> descriptors;
        for (const std::string& folder : folders) {
            made.push_back(std::make_unique<platform::SecurityDescriptor>(folder.c_str()));
            EXPECT_TRUE(made.back()->Get()) << folder;
            descriptors.push_back(made.back()->Get());
        }
        const platform::SecurityDescriptor entryMade(entry.c_str());
        return UserMayChange(token, descriptors, entry.empty() ? nullptr : entryMade.Get());
    }

    HANDLE standard_ = nullptr;
    HANDLE administrator_ = nullptr;
};

TEST_F(AccessRule, AFolderOnlyAdministratorsMayChangeIsTheElevatedInstancesToWrite) {
    const std::vector<std::string> path(3, kAdministratorsOnly);
    EXPECT_EQ(MayChange(standard_, path, ""), false);
    EXPECT_EQ(MayChange(standard_, path, kAdministratorsOnly), false);
    EXPECT_EQ(MayChange(administrator_, path, ""), true) << "its own process writes there";
}

// Each way a standard user could change what the path leads to.
TEST_F(AccessRule, AnyWayToChangeThePathLeavesTheCopyToTheUser) {
    struct Case {
        const char* name;
        int folder;  // which folder of root, middle, own gets the entry; 3: the target
        const char* entry;
    };
    const Case kCases[] = {
        {"add a file to the folder", 2, "(A;;0x2;;;AU)"},
        {"delete what the folder holds", 2, "(A;;0x40;;;AU)"},
        {"delete the folder", 2, "(A;;SD;;;AU)"},
        {"delete a folder further up", 1, "(A;;SD;;;AU)"},
        {"delete what a folder further up holds", 1, "(A;;0x40;;;AU)"},
        {"delete what the root holds", 0, "(A;;0x40;;;AU)"},
        {"change a folder's access list", 1, "(A;;WD;;;AU)"},
        {"take a folder over", 0, "(A;;WO;;;AU)"},
        {"write the target", 3, "(A;;FW;;;AU)"},
        {"delete the target", 3, "(A;;SD;;;AU)"},
        {"as everyone", 2, "(A;;0x2;;;WD)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> path(3, kAdministratorsOnly);
        std::string target = kAdministratorsOnly;
        (c.folder == 3 ? target : path[c.folder]) = AdministratorsOnlyAnd(c.entry);
        EXPECT_EQ(MayChange(standard_, path, target), true);
    }
}

// The root is never renamed or deleted; a new folder in it is no way into the installation.
TEST_F(AccessRule, WhatTheUserMayDoThatChangesNothingOfThePath) {
    struct Case {
        const char* name;
        int folder;
        const char* entry;
    };
    const Case kCases[] = {
        {"delete the root", 0, "(A;;SD;;;AU)"},
        {"make a folder in the root", 0, "(A;;0x4;;;AU)"},
        {"add a file to a folder further up", 1, "(A;;0x2;;;AU)"},
        {"read and run", 2, "(A;;FRFX;;;AU)"},
        {"denied what it is granted", 2, "(D;;0x2;;;AU)(A;;0x2;;;AU)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> path(3, kAdministratorsOnly);
        std::string& changed = path[c.folder];
        // Deny entries come first, as Windows orders them.
        changed = std::string(c.entry).rfind("(D", 0) == 0
                      ? std::string("O:BAG:BAD:P") + c.entry + (kAdministratorsOnly + 11)
                      : AdministratorsOnlyAnd(c.entry);
        EXPECT_EQ(MayChange(standard_, path, ""), false);
    }
}

TEST_F(AccessRule, WhatCannotBeToldIsNoLeaveToWrite) {
    EXPECT_EQ(UserMayChange(standard_, {}, nullptr), std::nullopt);
    EXPECT_EQ(UserMayChange(nullptr, {nullptr}, nullptr), std::nullopt);
}

// The user's own account and the administrators: no one else may open it.
TEST(ElevatedPipe, OnlyTheUserAndTheAdministratorsMayOpenIt) {
    const Ticket ticket = NewTicket();
    platform::MessagePipe pipe;
    ASSERT_TRUE(pipe.Create(PipeNameOf(ticket)));
    HANDLE opened = CreateFileA(platform::PipePath(PipeNameOf(ticket)).c_str(), READ_CONTROL, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE) << GetLastError();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(opened, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              nullptr, nullptr, &descriptor),
              ERROR_SUCCESS);
    char* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    // Windows shows the rights mapped for a pipe; Wine keeps them generic.
    const std::string user = platform::OwnUserSid();
    const std::string found = text;
    EXPECT_TRUE(found == "D:P(A;;FA;;;" + user + ")(A;;FA;;;BA)" ||
                found == "D:P(A;;GA;;;" + user + ")(A;;GA;;;BA)")
        << found;
    LocalFree(text);
    LocalFree(descriptor);
    CloseHandle(opened);
}

TEST(ElevatedTicket, EachTicketOfAProcessNamesAnotherPipe) {
    const Ticket first = NewTicket();
    const Ticket second = NewTicket();
    EXPECT_NE(PipeNameOf(first), PipeNameOf(second));
    ASSERT_TRUE(ParseTicket(first.text));
    EXPECT_EQ(ParseTicket(first.text)->processId, GetCurrentProcessId());
}

}  // namespace
