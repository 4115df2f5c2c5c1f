// What the elevated instance takes, by the text of a path, the bytes of an icon and the access
// lists on a path, and the pipe it is reached by.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/boundary/ElevatedRules.h"
#include "engine/boundary/HandOver.h"
#include "engine/boundary/ProgramCopy.h"
#include "engine/boundary/WhoMayChange.h"
#include "engine/InstallPath.h"
#include "platform/MessagePipe.h"
#include "platform/Security.h"
#include "tests/support/TestFiles.h"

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

// Descriptors as Windows gives them: owner and group, the access list and the label. Rights in
// numbers where the text form has none for files (0x2 add a file, 0x4 add a folder or append,
// 0x40 delete what the folder holds).
const char kKeepersOnly[] = "O:BAG:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FRFX;;;AU)";
// What Windows' installer service owns, as Program Files: TrustedInstaller, a service's account.
const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
const char kUser[] = "S-1-5-21-1004336348-1177238915-682003330-1001";

std::string KeepersOnlyAnd(const std::string& entry) { return kKeepersOnly + entry; }

// The path's folders, the root first, then the entry ("" for none), by their descriptors.
std::optional<bool> OthersMayChangeAt(const std::vector<std::string>& folders,
                                      const std::string& entry) {
    std::vector<std::unique_ptr<platform::SecurityDescriptor>> made;
    std::vector<PSECURITY_DESCRIPTOR> descriptors;
    for (const std::string& folder : folders) {
        made.push_back(std::make_unique<platform::SecurityDescriptor>(folder.c_str()));
        EXPECT_TRUE(made.back()->Get()) << folder;
        descriptors.push_back(made.back()->Get());
    }
    const platform::SecurityDescriptor entryMade(entry.c_str());
    EXPECT_TRUE(entry.empty() || entryMade.Get()) << entry;
    return OthersMayChange(descriptors, entry.empty() ? nullptr : entryMade.Get());
}

// Each descriptor as the target's own folder (below a root and a folder only the keepers may
// change), and as the target.
TEST(ChangeRule, ByTheDescriptorsNotByAnyonesToken) {
    struct Case {
        const char* name;
        std::string descriptor;
        bool othersMayChangeFolder;
        bool othersMayChangeEntry;
    };
    const std::string trusted = kTrustedInstaller;
    const std::string user = kUser;
    const Case kCases[] = {
        {"the keepers' only", kKeepersOnly, false, false},
        {"TrustedInstaller's, as Program Files",
         "O:" + trusted + "G:" + trusted + "D:P(A;OICI;FA;;;" + trusted +
             ")(A;OICI;0x1301bf;;;SY)(A;OICI;0x1301bf;;;BA)(A;OICI;0x1200a9;;;BU)",
         false, false},
        {"a user's own, nobody listed", "O:" + user + "D:P", true, true},
        {"a user's own, owner rights read only",
         "O:" + user + "D:P(A;;0x1200a9;;;OW)(A;;FA;;;BA)(A;;FA;;;SY)", false, false},
        {"everyone may modify", KeepersOnlyAnd("(A;OICI;0x1301bf;;;WD)"), true, true},
        {"users may add a folder only", KeepersOnlyAnd("(A;;0x4;;;BU)"), false, true},
        {"creator owner's full control, passed on", KeepersOnlyAnd("(A;OICIIO;GA;;;CO)"), false,
         false},
        {"an inherited entry for the authenticated users",
         "O:BAG:BAD:AI(A;ID;0x1301bf;;;AU)(A;;FA;;;BA)", true, true},
        {"everyone may modify, high label", KeepersOnlyAnd("(A;;0x1301bf;;;WD)S:(ML;;NW;;;HI)"),
         false, false},
        {"everyone may modify, system label", KeepersOnlyAnd("(A;;0x1301bf;;;WD)S:(ML;;NW;;;SI)"),
         false, false},
        {"everyone may modify, low label", KeepersOnlyAnd("(A;;0x1301bf;;;WD)S:(ML;;NW;;;LW)"),
         true, true},
        {"everyone may do all, high label", KeepersOnlyAnd("(A;;FA;;;WD)S:(ML;;NW;;;HI)"), true,
         false},
        {"a user denied, then allowed",
         "O:BAG:BAD:P(D;;0x1301bf;;;" + user + ")(A;;0x1301bf;;;" + user + ")(A;;FA;;;BA)", false,
         false},
        {"everyone denied, then a user allowed",
         "O:BAG:BAD:P(D;;0x1301bf;;;WD)(A;;0x1301bf;;;" + user + ")(A;;FA;;;BA)", false, false},
        {"a user denied, everyone allowed",
         "O:BAG:BAD:P(D;;0x1301bf;;;" + user + ")(A;;0x1301bf;;;WD)(A;;FA;;;BA)", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OthersMayChangeAt({kKeepersOnly, kKeepersOnly, c.descriptor}, ""),
                  c.othersMayChangeFolder);
        EXPECT_EQ(OthersMayChangeAt({kKeepersOnly, kKeepersOnly, kKeepersOnly}, c.descriptor),
                  c.othersMayChangeEntry);
    }
}

// Each way another account could change what the path leads to.
TEST(ChangeRule, AnyWayToChangeThePathLeavesTheCopyToTheUser) {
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
        {"as a user", 2, "(A;;0x2;;;S-1-5-21-1-2-3-1001)"},
        {"as a guest", 2, "(A;;0x2;;;BG)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> path(3, kKeepersOnly);
        std::string target = kKeepersOnly;
        (c.folder == 3 ? target : path[c.folder]) = KeepersOnlyAnd(c.entry);
        EXPECT_EQ(OthersMayChangeAt(path, target), true);
    }
}

// The root is never renamed or deleted; a new folder in it is no way into the installation.
TEST(ChangeRule, WhatChangesNothingOfThePath) {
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
        {"local service and network service", 2, "(A;;FA;;;LS)(A;;FA;;;NS)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> path(3, kKeepersOnly);
        path[c.folder] = KeepersOnlyAnd(c.entry);
        EXPECT_EQ(OthersMayChangeAt(path, ""), false);
    }
}

// Made by hand: Wine reads "D:NO_ACCESS_CONTROL" as an empty list, not as none.
TEST(ChangeRule, NoAccessListAtAllLetsEveryoneChangeIt) {
    const platform::SecurityDescriptor keepers(kKeepersOnly);
    SECURITY_DESCRIPTOR none;
    ASSERT_TRUE(InitializeSecurityDescriptor(&none, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&none, TRUE, nullptr, FALSE));
    EXPECT_EQ(OthersMayChange({keepers.Get(), &none}, nullptr), true);
    EXPECT_EQ(OthersMayChange({keepers.Get(), keepers.Get()}, &none), true);
}

TEST(ChangeRule, WhatCannotBeToldIsNoLeaveToWrite) {
    EXPECT_EQ(OthersMayChange({}, nullptr), std::nullopt);
    EXPECT_EQ(OthersMayChange({nullptr}, nullptr), std::nullopt);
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

// The descriptor as the system gives it back, in its text form.
std::string DescriptorOf(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    char* text = nullptr;
    std::string found = "(unreadable)";
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS &&
        ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr))
        found = text;
    LocalFree(text);
    LocalFree(descriptor);
    return found;
}

// Made with its access list, not given one after: from the moment it exists nobody but its
// owner, the administrators and the system has any entry (Wine shows the list given as its
// file mode shows it, which the folder has from its making on). A folder made plainly beside it
// is everyone's to read.
TEST(ProgramCopyFolder, HasItsAccessListFromTheMomentItIsMade) {
    const std::string made = "c:\\program-copy-made";
    const std::string plain = "c:\\program-copy-plain";
    ASSERT_EQ(MakeProgramCopyFolder(made), 0u);
    ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
    EXPECT_EQ(DescriptorOf(made).find(";;;WD)"), std::string::npos) << DescriptorOf(made);
    EXPECT_NE(DescriptorOf(plain).find(";;;WD)"), std::string::npos) << DescriptorOf(plain);
    EXPECT_EQ(MakeProgramCopyFolder(made), DWORD(ERROR_ALREADY_EXISTS)) << "never one found there";
    RemoveDirectoryA(made.c_str());
    RemoveDirectoryA(plain.c_str());
}

// Nothing but the program's copy, which no folder may stand in for.
TEST(ProgramCopyFolder, HoldsOnlyTheProgramCopy) {
    const std::string folder = "c:\\program-copy";
    testfiles::MakeFolders(folder);
    EXPECT_FALSE(HoldsOnlyTheProgramCopy(folder)) << "empty";
    testfiles::MakeFolders(folder + "\\update.exe");
    EXPECT_FALSE(HoldsOnlyTheProgramCopy(folder)) << "a folder by the program's name";
    RemoveDirectoryA((folder + "\\update.exe").c_str());
    testfiles::PlaceFile(folder + "\\update.exe", "the program");
    EXPECT_TRUE(HoldsOnlyTheProgramCopy(folder));
    testfiles::PlaceFile(folder + "\\version.dll", "planted");
    EXPECT_FALSE(HoldsOnlyTheProgramCopy(folder)) << "a DLL beside it";
    testfiles::RemoveTree(folder);
}

TEST(ElevatedTicket, EachTicketOfAProcessNamesAnotherPipe) {
    const Ticket first = NewTicket();
    const Ticket second = NewTicket();
    EXPECT_NE(PipeNameOf(first), PipeNameOf(second));
    ASSERT_TRUE(ParseTicket(first.text));
    EXPECT_EQ(ParseTicket(first.text)->processId, GetCurrentProcessId());
}

}  // namespace
