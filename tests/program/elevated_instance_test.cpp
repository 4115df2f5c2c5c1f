// The elevated instance started by hand, as any program of the user could start it, with a
// ticket and a pipe of that program's own: it does only what an elevated run of the whole
// program would do, and only where the user at the pipe's other end could not do it. Whatever
// else it is given it does nothing, shows nothing and ends with 4.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "engine/boundary/HandOver.h"
#include "platform/MessagePipe.h"
#include "tests/support/LimitedToken.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Restart.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/UnixCommand.h"

namespace {

using namespace std::string_literals;
using testfiles::ReadFile;

const char kInstallation[] = "e:\\apps\\sys";
const char kElsewhere[] = "e:\\elsewhere";
const char kMark[] = "c:\\mark.ico";
constexpr int kMarkStep = 4;
constexpr int kFirstInstallationStep = 0;
constexpr int kLauncherStep = 7;

std::string Recorded() {
    const auto value =
        testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
    return value ? std::string(value->data.c_str()) : "(none)";
}

std::string Option(const Ticket& ticket) { return kElevatedOption + ticket.text; }

// A ticket of this process that names no pipe yet.
Ticket OwnTicket() { return NewTicket(); }

class ElevatedInstance : public testing::Test {
protected:
    void SetUp() override {
        testfiles::MakeFolders(kInstallation);
        testfiles::MakeFolders(kElsewhere);
        testfiles::PlaceFile(std::string(kInstallation) + "\\qmx.exe", "the product");
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        ASSERT_FALSE(ReadFile(kMark));
        ASSERT_EQ(Recorded(), "(none)");
    }

    // The program started with the arguments; serve, when given, runs once it has started.
    static programrun::Result Run(const std::string& arguments,
                                  const std::function<void(DWORD)>& serve = nullptr) {
        programrun::Result run =
            programrun::Run(testfiles::BuildFile(UPDATE_PROGRAM), arguments, "c:\\", 30000, serve);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>()) << "no window of any kind";
        return run;
    }

    static void ExpectNothingDone() {
        EXPECT_FALSE(ReadFile(kMark));
        EXPECT_FALSE(ReadFile(std::string(kInstallation) + "\\hh"));
        EXPECT_FALSE(ReadFile(std::string(kElsewhere) + "\\hh"));
        EXPECT_EQ(Recorded(), "(none)");
    }
};

// Serves the ticket's pipe to the started instance: sends each message and keeps each reply,
// until the instance stops answering.
struct Server {
    Ticket ticket = OwnTicket();
    platform::MessagePipe pipe;
    std::vector<std::string> requests;
    std::vector<std::string> replies;
    bool connected = false;

    void operator()(DWORD processId) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
        ASSERT_TRUE(process);
        connected = pipe.AwaitClient(process);
        CloseHandle(process);
        for (const std::string& request : requests) {
            std::string reply;
            if (!pipe.Send(request) || pipe.Receive(reply, 4096) != platform::PipeRead::Message)
                break;
            replies.push_back(reply);
        }
        pipe.Close();
    }
};

TEST_F(ElevatedInstance, StartedWithoutAUserInstanceDoesNothing) {
    const Ticket unknown = OwnTicket();
    const std::string kCases[] = {
        kElevatedOption,
        kElevatedOption + "garbage"s,
        kElevatedOption + "0-0123456789abcdef"s,
        kElevatedOption + "12-0123456789ABCDEF"s,  // the random part is in small letters
        kElevatedOption + unknown.text + " /S",
        Option(unknown),  // a ticket whose pipe nobody serves
    };
    for (const std::string& arguments : kCases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Run(arguments).exitCode, 4u);
        ExpectNothingDone();
    }
}

// A pipe of the right name whose server is not the process the ticket names.
TEST_F(ElevatedInstance, PipeOfAnotherProcessIsNotTaken) {
    Ticket other = OwnTicket();
    other.text = "4" + other.text.substr(other.text.find('-'));
    other.processId = 4;
    platform::MessagePipe pipe;
    ASSERT_TRUE(pipe.Create(PipeNameOf(other)));
    EXPECT_EQ(Run(Option(other)).exitCode, 4u);
    ExpectNothingDone();
}

const char kLocked[] = "e:\\locked\\sys";

// Six bytes of header, one entry of sixteen, four bytes of image.
const std::string kIcon = "\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\4\0\0\0\x16\0\0\0abcd"s;

// Wine keeps no access list of a file or folder of its own: it makes one from the Unix owner,
// which has full control (with the system), and grants nobody else anything. A folder of
// another Unix account is one that the user may not change, as only administrators may change
// Program Files on Windows.
void SetOwner(const std::string& path, const char* account) {
    unixcommand::Run(std::string("chown ") + account + " " +
                     unixcommand::Quoted(unixcommand::UnixPathOf(path)));
}
void GiveToAnotherAccount(const std::string& path) { SetOwner(path, "nobody"); }
void GiveBackToTheUser(const std::string& path) { SetOwner(path, "$(id -u)"); }

// The folders made, the product in the last one: each of another account's, or the user's.
void MakeInstallation(const std::string& folder, bool anotherAccounts = true) {
    testfiles::MakeFolders(folder);
    testfiles::PlaceFile(folder + "\\qmx.exe", "the product");
    if (!anotherAccounts) return;
    for (size_t end = folder.find('\\', 3); end != std::string::npos;
         end = folder.find('\\', end + 1))
        GiveToAnotherAccount(folder.substr(0, end));
    GiveToAnotherAccount(folder);
}

std::string LengthsAndMessages(const std::vector<std::string>& messages) {
    std::string bytes;
    for (const std::string& message : messages) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(message.size() >> shift);
        bytes += message;
    }
    return bytes;
}

std::vector<std::string> MessagesIn(const std::string& bytes) {
    std::vector<std::string> messages;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        size_t size = 0;
        for (int byte = 3; byte >= 0; --byte)
            size = size << 8 | static_cast<unsigned char>(bytes[at + byte]);
        messages.push_back(bytes.substr(at + 4, size));
        at += 4 + size;
    }
    return messages;
}

struct ForgedRun {
    DWORD exitCode = 0;
    std::vector<std::string> replies;
};

// The test's own full token, put into the process as a handle of its own: the elevated
// instance is started with it, as Windows starts it with the administrator's token once the
// prompt is answered. 0 when it could not be put there (the test has failed then).
UINT_PTR GiveAdministratorsToken(HANDLE process) {
    HANDLE own = nullptr;
    HANDLE primary = nullptr;
    HANDLE given = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own));
    EXPECT_TRUE(DuplicateTokenEx(own, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                                 TokenPrimary, &primary));
    EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), primary, process, &given, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    CloseHandle(primary);
    CloseHandle(own);
    return reinterpret_cast<UINT_PTR>(given);
}

// Another program of a standard user (the administrators' group deny-only) plays the user's
// instance and sends the requests to an elevated instance of the program that it starts;
// everyoneDenied: it runs with Everyone and the authenticated users made deny-only too.
ForgedRun RunForgedUserInstance(const std::vector<std::string>& requests,
                                const char* program = KEEPERS_PROGRAM,
                                bool everyoneDenied = false) {
    const std::string requestsFile = "c:\\forged-requests";
    const std::string repliesFile = "c:\\forged-replies";
    const std::string tokenFile = "c:\\forged-token";
    testfiles::WriteFile(requestsFile, LengthsAndMessages(requests));
    DeleteFileA(repliesFile.c_str());
    DeleteFileA(tokenFile.c_str());
    const std::string forged = testfiles::BuildFile(FORGED_USER_INSTANCE);
    const std::string line = "\"" + forged + "\" \"" + testfiles::BuildFile(program) + "\" " +
                             requestsFile + " " + repliesFile + " " + tokenFile;
    ForgedRun run;
    PROCESS_INFORMATION started = {};
    const bool startedForged =
        everyoneDenied ? limitedtoken::StartWithEveryoneDenied(forged, line, "c:\\", started)
                       : limitedtoken::StartWithAdministratorsDenied(forged, line, "c:\\", started);
    if (!startedForged) return run;
    CloseHandle(started.hThread);
    testfiles::WriteFile(tokenFile, std::to_string(GiveAdministratorsToken(started.hProcess)));
    EXPECT_EQ(WaitForSingleObject(started.hProcess, 60000), WAIT_OBJECT_0) << "still running";
    GetExitCodeProcess(started.hProcess, &run.exitCode);
    CloseHandle(started.hProcess);
    EXPECT_NE(run.exitCode, 99u) << "the forged instance could not play its part";
    run.replies = MessagesIn(testfiles::ReadFile(repliesFile).value_or(""));
    return run;
}

std::string CopyRequest(int step, const std::string& folder, const std::string& content) {
    return EncodeRequest({RequestKind::Copy, step, folder, content});
}

std::string BesideRequest(int step, const std::string& folder, const std::string& content,
                          FILETIME written = {}) {
    return EncodeRequest({RequestKind::Beside, step, folder, content, written});
}

std::string NameRequest(int step, bool atRestart) {
    return EncodeRequest(
        {atRestart ? RequestKind::TakeNameAtRestart : RequestKind::TakeName, step, "", ""});
}

std::optional<ULONGLONG> WrittenAt(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    FILETIME written = {};
    const BOOL read = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!read) return std::nullopt;
    return ULONGLONG(written.dwHighDateTime) << 32 | written.dwLowDateTime;
}

std::string RecordRequest(const std::string& folder) {
    return EncodeRequest({RequestKind::Record, 0, folder, ""});
}

const std::string kDone(4, '\0');

// The drives' roots are another account's, as C:\\ is the system's on Windows.
class ElevatedInstanceForAUser : public ElevatedInstance {
protected:
    void SetUp() override {
        ElevatedInstance::SetUp();
        ASSERT_EQ(restart::PendingRenames(), std::vector<std::wstring>()) << "left behind";
        GiveToAnotherAccount("c:\\");
        GiveToAnotherAccount("e:\\");
        MakeInstallation(kLocked);
    }
    void TearDown() override {
        GiveBackToTheUser("c:\\");
        GiveBackToTheUser("e:\\");
        restart::ClearPendingRenames();
    }
};

// Where only another account may change the folder, each file is replaced whole, as the user's
// own copies are: what a killed run left beside the target (read-only, here) is gone, and the
// old file gives way to the new one once it is asked to take its name.
TEST_F(ElevatedInstanceForAUser, CopiesAndRecordsWhereTheUserCannot) {
    const std::string hh = std::string(kLocked) + "\\hh";
    testfiles::WriteFile(hh + ".updating", "cut short by a killed run");
    SetFileAttributesA((hh + ".updating").c_str(), FILE_ATTRIBUTE_READONLY);
    const ForgedRun run = RunForgedUserInstance({
        CopyRequest(kMarkStep, "", kIcon),
        BesideRequest(kFirstInstallationStep, kLocked, "hh's bytes"),
        NameRequest(kFirstInstallationStep, false),
        RecordRequest(kLocked),
    });
    EXPECT_EQ(run.replies, std::vector<std::string>(4, kDone));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile(kMark), kIcon);
    EXPECT_EQ(ReadFile(hh), "hh's bytes");
    EXPECT_EQ(testfiles::FilesBeside(hh), std::vector<std::string>());
    EXPECT_EQ(testfiles::FilesBeside(kMark), std::vector<std::string>());
    EXPECT_EQ(Recorded(), kLocked);
}

// The bytes of one of the files bound into the bound program.
std::string BoundBytesOf(const char* name) {
    const std::string copy = std::string("c:\\bound-") + name;
    EXPECT_TRUE(CopyFileA((testfiles::BuildFile(UPDATE_PAYLOAD) + "\\" + name).c_str(),
                          copy.c_str(), FALSE))
        << name;
    const std::string bytes = ReadFile(copy).value_or("");
    DeleteFileA(copy.c_str());
    return bytes;
}

// A program with the update's files bound into it writes those bytes and no others, whoever
// drives its elevated instance: any other is a request it is not to do, which ends it with 4.
TEST_F(ElevatedInstanceForAUser, BoundProgramWritesOnlyTheBytesBoundIntoIt) {
    const std::string hh = BoundBytesOf("hh");
    const std::string icon = BoundBytesOf("mark.ico");
    ASSERT_NE(icon, kIcon) << "the bound icon is not the one an unbound test sends";
    std::string changedIcon = icon;
    changedIcon.back() ^= 1;  // in its image: still an icon
    struct Case {
        const char* name;
        std::string request;
    };
    const Case kRefused[] = {
        {"bytes of its own", BesideRequest(kFirstInstallationStep, kLocked, "attacker's bytes")},
        {"the file changed by a byte",
         BesideRequest(kFirstInstallationStep, kLocked, hh.substr(0, 5) + "X" + hh.substr(6))},
        {"the file cut short", BesideRequest(kFirstInstallationStep, kLocked, hh.substr(1))},
        {"another file's bound bytes",
         BesideRequest(kFirstInstallationStep, kLocked, BoundBytesOf("h"))},
        {"an icon that is not the bound one", CopyRequest(kMarkStep, "", changedIcon)},
        {"an unbound program's icon", CopyRequest(kMarkStep, "", kIcon)},
    };
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.name);
        const ForgedRun run =
            RunForgedUserInstance({c.request, RecordRequest(kLocked)}, BOUND_UPDATE_PROGRAM);
        EXPECT_EQ(run.replies, std::vector<std::string>()) << "no answer, no later request";
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_FALSE(ReadFile(std::string(kLocked) + "\\hh"));
        EXPECT_FALSE(ReadFile(std::string(kLocked) + "\\hh.updating"));
        EXPECT_FALSE(ReadFile(kMark));
        EXPECT_EQ(Recorded(), "(none)");
    }
    const ForgedRun run = RunForgedUserInstance(
        {BesideRequest(kFirstInstallationStep, kLocked, hh),
         NameRequest(kFirstInstallationStep, false), CopyRequest(kMarkStep, "", icon)},
        BOUND_UPDATE_PROGRAM);
    EXPECT_EQ(run.replies, std::vector<std::string>(3, kDone));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile(std::string(kLocked) + "\\hh"), hh);
    EXPECT_EQ(ReadFile(kMark), icon);
}

// The installation's files wait beside their targets until each is asked to take its name:
// now, with the source's date, or at the restart. A held target's rename fails now and may
// wait for the restart instead; what waits still at the instance's end is removed. A later
// instance, while renames wait, writes a file of its own beside and has it renamed after them:
// what waits is never written again.
TEST_F(ElevatedInstanceForAUser, FilesWaitBesideUntilTheyTakeTheirNames) {
    const std::string hh = std::string(kLocked) + "\\hh";
    const std::string h = std::string(kLocked) + "\\h";
    const std::string qq = std::string(kLocked) + "\\qq";
    const std::string pif = std::string(kLocked) + "\\qmx.pif";
    for (const std::string& target : {hh, h, qq, pif}) {
        testfiles::WriteFile(target, "old");
        GiveToAnotherAccount(target);
    }
    const FILETIME sourceWritten = {0x12345600, 0x01d00000};
    ForgedRun run;
    {
        const HeldOpen held(qq, FILE_SHARE_READ | FILE_SHARE_WRITE);
        run = RunForgedUserInstance({
            BesideRequest(0, kLocked, "hh's bytes", sourceWritten),
            BesideRequest(1, kLocked, "h's bytes"),
            BesideRequest(2, kLocked, "qq's bytes"),
            BesideRequest(3, kLocked, "qmx.pif's bytes"),
            NameRequest(0, false),
            NameRequest(1, true),
            NameRequest(2, false),
            NameRequest(2, true),
        });
    }
    std::vector<std::string> replies(8, kDone);
    replies[6] = EncodeReply({ERROR_SHARING_VIOLATION, ""});
    EXPECT_EQ(run.replies, replies);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile(hh), "hh's bytes");
    EXPECT_EQ(WrittenAt(hh),
              ULONGLONG(sourceWritten.dwHighDateTime) << 32 | sourceWritten.dwLowDateTime);
    EXPECT_EQ(testfiles::FilesBeside(hh), std::vector<std::string>());
    EXPECT_EQ(ReadFile(h), "old");
    const std::optional<std::string> hBeside = testfiles::FileBeside(h);
    ASSERT_TRUE(hBeside);
    EXPECT_EQ(ReadFile(*hBeside), "h's bytes");
    EXPECT_EQ(ReadFile(qq), "old");
    EXPECT_EQ(ReadFile(pif), "old");
    EXPECT_EQ(testfiles::FilesBeside(pif), std::vector<std::string>())
        << "left at the instance's end";
    const std::vector<std::wstring> pending = restart::PendingRenames();
    EXPECT_EQ(pending.size(), 4u);

    const ForgedRun later =
        RunForgedUserInstance({BesideRequest(1, kLocked, "h's later bytes"), NameRequest(1, true)});
    EXPECT_EQ(later.replies, std::vector<std::string>(2, kDone));
    EXPECT_EQ(ReadFile(*hBeside), "h's bytes") << "what waits is not written again";
    const std::vector<std::wstring> afterLater = restart::PendingRenames();
    ASSERT_EQ(afterLater.size(), 6u);
    EXPECT_EQ(std::vector<std::wstring>(afterLater.begin(), afterLater.begin() + 4), pending)
        << "the later rename comes after the earlier ones";
    restart::RestartWindows();
    EXPECT_EQ(ReadFile(h), "h's later bytes");
    EXPECT_EQ(ReadFile(qq), "qq's bytes");
    EXPECT_EQ(testfiles::FilesBeside(h), std::vector<std::string>());
    EXPECT_EQ(testfiles::FilesBeside(qq), std::vector<std::string>());
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
}

// A target another program reads for a moment (letting others read, write and delete it, as a
// scanner does) when the instance is asked to rename its file: the rename waits for it.
TEST_F(ElevatedInstanceForAUser, RenameWaitsForAMomentsHolder) {
    const std::string qq = std::string(kLocked) + "\\qq";
    testfiles::WriteFile(qq, "old");
    GiveToAnotherAccount(qq);
    auto held =
        std::make_unique<HeldOpen>(qq, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    std::thread release([&] {
        for (DWORD waited = 0; waited < 30000 && !testfiles::FileBeside(qq); waited += 5) Sleep(5);
        Sleep(300);
        held->LetGo();
    });
    const ForgedRun run =
        RunForgedUserInstance({BesideRequest(2, kLocked, "qq's bytes"), NameRequest(2, false)});
    release.join();
    EXPECT_EQ(run.replies, std::vector<std::string>(2, kDone));
    EXPECT_EQ(ReadFile(qq), "qq's bytes");
}

// A link by the name of a file beside a target, put there by whoever may add a folder there
// (any user, in c:\\): nothing it leads to changes, it stays, and the file beside goes by a
// name of the instance's own.
TEST_F(ElevatedInstanceForAUser, LinkWhereTheFileBesideGoesIsLeftAsItIs) {
    const std::string hh = std::string(kLocked) + "\\hh";
    testfiles::MakeFolders("e:\\victim");
    ASSERT_TRUE(SetFileAttributesA("e:\\victim", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    const DWORD victimMarks = GetFileAttributesA("e:\\victim");
    testfiles::MakeFolderLink(hh + ".updating", "e:\\victim");
    const ForgedRun run = RunForgedUserInstance({
        BesideRequest(kFirstInstallationStep, kLocked, "hh's bytes"),
        NameRequest(kFirstInstallationStep, false),
    });
    EXPECT_EQ(run.replies, std::vector<std::string>(2, kDone));
    EXPECT_EQ(ReadFile(hh), "hh's bytes");
    EXPECT_EQ(GetFileAttributesA("e:\\victim"), victimMarks);
    EXPECT_NE(GetFileAttributesA((hh + ".updating").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the link is gone";
    SetFileAttributesA("e:\\victim", FILE_ATTRIBUTE_NORMAL);
}

// Bytes that are no icon are a failed copy; the instance goes on with the next request.
TEST_F(ElevatedInstanceForAUser, IconThatIsNoIconIsAFailedCopy) {
    const ForgedRun run = RunForgedUserInstance({
        CopyRequest(kMarkStep, "", "not an icon at all"),
        CopyRequest(kMarkStep, "", kIcon.substr(0, kIcon.size() - 1)),  // its image cut short
        CopyRequest(kMarkStep, "", kIcon),
    });
    const std::string badFormat = EncodeReply({ERROR_BAD_FORMAT, ""});
    EXPECT_EQ(run.replies, (std::vector<std::string>{badFormat, badFormat, kDone}));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile(kMark), kIcon);
}

// Whatever the user may change, the user's own process changes: the elevated instance writes
// nothing there, and a refused request ends it, so there is no second try.
TEST_F(ElevatedInstanceForAUser, WritesNothingWhereTheUserMayChangeThePath) {
    struct Case {
        const char* name;
        const char* folder;
        const char* usersOwn;  // the folder on the path that is the user's
    };
    const Case kCases[] = {
        {"the folder is the user's", "e:\\mine\\sys", "e:\\mine\\sys"},
        {"a folder further up is the user's", "e:\\up\\sys", "e:\\up"},
        {"the drive's root is the user's", "e:\\rooted\\sys", "e:\\"},
        {"the target is the user's", "e:\\target\\sys", "e:\\target\\sys\\hh"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MakeInstallation(c.folder);
        if (std::string(c.usersOwn).back() == 'h') testfiles::WriteFile(c.usersOwn, "the user's");
        GiveBackToTheUser(c.usersOwn);
        const ForgedRun run = RunForgedUserInstance({
            BesideRequest(kFirstInstallationStep, c.folder, "attacker's bytes"),
            BesideRequest(kFirstInstallationStep, kLocked, "hh's bytes"),
        });
        GiveToAnotherAccount("e:\\");
        EXPECT_EQ(run.replies, std::vector<std::string>());
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_NE(ReadFile(std::string(c.folder) + "\\hh"), "attacker's bytes");
        EXPECT_FALSE(ReadFile(std::string(kLocked) + "\\hh"));
    }
}

// A copy of the user's own token with Everyone and the authenticated users made deny-only
// passes an access check that a folder everyone may change is closed to it. The instance asks
// the folder, not the token: it writes nothing there and schedules nothing.
TEST_F(ElevatedInstanceForAUser, RestrictedPeerTokenGetsNothingWhereEveryoneMayChange) {
    const char kOpen[] = "e:\\open\\sys";
    MakeInstallation(kOpen);
    testfiles::WriteFile(std::string(kOpen) + "\\hh", "old");
    unixcommand::Run("chmod 777 " + unixcommand::Quoted(unixcommand::UnixPathOf(kOpen)) + " " +
                     unixcommand::Quoted(unixcommand::UnixPathOf(std::string(kOpen) + "\\hh")));
    const ForgedRun run =
        RunForgedUserInstance({BesideRequest(kFirstInstallationStep, kOpen, "attacker's bytes"),
                               NameRequest(kFirstInstallationStep, true)},
                              KEEPERS_PROGRAM, true);
    EXPECT_EQ(run.replies, std::vector<std::string>());
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(ReadFile(std::string(kOpen) + "\\hh"), "old");
    EXPECT_EQ(testfiles::FilesBeside(std::string(kOpen) + "\\hh"), std::vector<std::string>());
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
}

// Folders in any form but the plain one, a product that is no file, links in the path or at
// the target, and steps no run would ask of it: each ends it before anything is written.
TEST_F(ElevatedInstanceForAUser, RefusesWhatNoElevatedRunWouldDo) {
    MakeInstallation("e:\\locked\\hollow");
    DeleteFileA("e:\\locked\\hollow\\qmx.exe");
    testfiles::MakeFolders("e:\\locked\\hollow\\qmx.exe");
    testfiles::MakeFolderLink("e:\\locked\\linked", kLocked);
    MakeInstallation("e:\\locked\\pointed");
    testfiles::MakeFolders("e:\\victim");
    testfiles::WriteFile("e:\\victim\\hh", "the victim's");
    testfiles::MakeFolderLink("e:\\locked\\pointed\\hh", "e:\\victim\\hh");
    testfiles::MakeFolders("e:\\locked\\empty");
    struct Case {
        const char* name;
        std::string request;
    };
    const Case kCases[] = {
        {"\\\\?\\ form", BesideRequest(kFirstInstallationStep, "\\\\?\\e:\\locked\\sys", "x")},
        {"a .. in the path",
         BesideRequest(kFirstInstallationStep, "e:\\locked\\..\\locked\\sys", "x")},
        {"a . in the path", BesideRequest(kFirstInstallationStep, "e:\\locked\\.\\sys", "x")},
        {"a share", BesideRequest(kFirstInstallationStep, "\\\\host\\share\\sys", "x")},
        {"a device", BesideRequest(kFirstInstallationStep, "\\\\.\\e:\\locked\\sys", "x")},
        {"a stream", BesideRequest(kFirstInstallationStep, "e:\\locked\\sys:s", "x")},
        {"forward slashes", BesideRequest(kFirstInstallationStep, "e:/locked/sys", "x")},
        {"a name ending in a dot", BesideRequest(kFirstInstallationStep, "e:\\locked\\sys.", "x")},
        {"a product that is a folder",
         BesideRequest(kFirstInstallationStep, "e:\\locked\\hollow", "x")},
        {"a link in the path", BesideRequest(kFirstInstallationStep, "e:\\locked\\linked", "x")},
        {"a link at the target", BesideRequest(kFirstInstallationStep, "e:\\locked\\pointed", "x")},
        {"an installation file replaced on its own, not with the set",
         CopyRequest(kFirstInstallationStep, kLocked, "x")},
        {"the launcher", CopyRequest(kLauncherStep, kLocked, "x")},
        {"the launcher beside its target", BesideRequest(kLauncherStep, kLocked, "x")},
        {"beside into a link", BesideRequest(kFirstInstallationStep, "e:\\locked\\linked", "x")},
        {"a record with ..", RecordRequest("e:\\locked\\..\\locked\\sys")},
        {"a record of a device", RecordRequest("\\\\.\\e:\\locked\\sys")},
        {"a record of a local folder without the product", RecordRequest("e:\\locked\\empty")},
        {"a record with a control character", RecordRequest("e:\\locked\\s\ty")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ForgedRun run = RunForgedUserInstance({c.request, RecordRequest(kLocked)});
        EXPECT_EQ(run.replies, std::vector<std::string>()) << "no answer, no later request";
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_EQ(ReadFile("e:\\victim\\hh"), "the victim's");
        EXPECT_FALSE(ReadFile(std::string(kLocked) + "\\hh"));
        EXPECT_EQ(testfiles::FilesBeside("e:\\locked\\pointed\\hh"), std::vector<std::string>());
        EXPECT_EQ(Recorded(), "(none)");
    }
}

// The old start: a ticket and a pipe of the test's own, as the review served them. What
// another program may not change the user's own process may not change either; the folders
// here are the test's own, so nothing is done for it.
TEST_F(ElevatedInstance, ForgedTicketGetsNothingWhereTheUserMayChangeTheFolder) {
    Server server;
    ASSERT_TRUE(server.pipe.Create(PipeNameOf(server.ticket)));
    server.requests = {
        BesideRequest(kFirstInstallationStep, kInstallation, "hh's bytes"),
        CopyRequest(kMarkStep, "", kIcon),
        RecordRequest(kInstallation),
    };
    const programrun::Result run = Run(Option(server.ticket), std::ref(server));
    EXPECT_TRUE(server.connected);
    EXPECT_EQ(server.replies, std::vector<std::string>());
    EXPECT_EQ(run.exitCode, 4u);
    ExpectNothingDone();
}

// Each is refused before anything is written, however the rest of the message reads.
TEST_F(ElevatedInstance, RequestItIsNotToDoEndsItWithFour) {
    const std::string copyOfMark = EncodeRequest({RequestKind::Copy, kMarkStep, "", "bytes"});
    struct Case {
        const char* name;
        std::string request;
    };
    const Case kCases[] = {
        {"unknown kind", "X" + copyOfMark.substr(1)},
        {"the launcher, which the user copies",
         EncodeRequest({RequestKind::Copy, kLauncherStep, kInstallation, "bytes"})},
        {"a step the plan has not", EncodeRequest({RequestKind::Copy, 8, kInstallation, "bytes"})},
        {"a folder that does not hold the product",
         EncodeRequest({RequestKind::Beside, kFirstInstallationStep, kElsewhere, "bytes"})},
        {"a folder with c:\\mark.ico",
         EncodeRequest({RequestKind::Copy, kMarkStep, kElsewhere, "bytes"})},
        {"cut short", copyOfMark.substr(0, 3)},
        {"a folder longer than the message",
         copyOfMark.substr(0, 2) + "\xff\x00\x00\x00"s + "bytes"},
        {"a record with content", EncodeRequest({RequestKind::Record, 0, kInstallation, "x"})},
        {"a name to take where nothing was written", NameRequest(kFirstInstallationStep, false)},
        {"a name to take at the restart where nothing was written", NameRequest(kMarkStep, true)},
        {"a name to take with a folder",
         EncodeRequest({RequestKind::TakeName, kFirstInstallationStep, kInstallation, ""})},
        {"a name to take with bytes",
         EncodeRequest({RequestKind::TakeNameAtRestart, kFirstInstallationStep, "", "x"})},
        {"a step the plan has not, beside", BesideRequest(8, kInstallation, "bytes")},
        {"a record of no folder", EncodeRequest({RequestKind::Record, 0, "", ""})},
        {"a record of two lines",
         EncodeRequest({RequestKind::Record, 0, kInstallation + "\r\nx"s, ""})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Server server;
        ASSERT_TRUE(server.pipe.Create(PipeNameOf(server.ticket)));
        server.requests = {c.request, copyOfMark};
        const programrun::Result run = Run(Option(server.ticket), std::ref(server));
        EXPECT_TRUE(server.connected);
        EXPECT_EQ(server.replies, std::vector<std::string>()) << "no answer, no later request";
        EXPECT_EQ(run.exitCode, 4u);
        ExpectNothingDone();
    }
}

}  // namespace
