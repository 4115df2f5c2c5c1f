// The unattended run as a deployment tool makes it: the real update.exe started as a process
// with /S, from a folder of the tool's own, its exit code read from the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/UpdateFiles.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/LimitedToken.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Restart.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/UnixCommand.h"

namespace {

using namespace std::string_literals;
using testfiles::ReadFile;

const char kUpdateFolder[] = "d:\\update";
const char kProgram[] = "d:\\update\\update.exe";
const char kInstallation[] = "e:\\apps\\sys";
const char kDesktop[] = "f:\\desktop";
// Where deployment tools start programs: here it holds files of the update's names that are
// not the update's.
const char kToolFolder[] = "g:\\tool";
using testfiles::kUpdateFiles;

std::string ContentOf(const std::string& name) { return "update's " + name; }

std::vector<std::string> TargetsFor(const std::string& folder) {
    return {folder + "\\hh", folder + "\\h", folder + "\\qq",          folder + "\\qmx.pif",
            "c:\\mark.ico",  folder + "\\q", folder + "\\reportd.exe", kDesktop + "\\skorel.exe"s};
}

std::string TempFolder() {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder);
}

std::string TempLog() { return TempFolder() + "update.log"; }

// Target files are held by this process: a holder program of its own would start the
// session's desktop process, which then writes the system's own desktop folder into the entry
// the update reads.

class UnattendedRun : public testing::Test {
protected:
    void SetUp() override {
        testfiles::MakeFolders(kUpdateFolder);
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(UPDATE_PROGRAM).c_str(), kProgram, FALSE));
        for (const char* name : kUpdateFiles) {
            testfiles::PlaceFile(kUpdateFolder + "\\"s + name, ContentOf(name));
            testfiles::PlaceFile(kToolFolder + "\\"s + name, "not the update's");
        }
        testprocesses::StartTheSessionsDesktop();
        SetDesktop();
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        // The fresh drives have no temporary folder; a user's has one.
        testfiles::MakeFolders(TempFolder().substr(0, TempFolder().size() - 1));
        DeleteFileA(TempLog().c_str());
        ASSERT_FALSE(ReadFile(TempLog()));
    }

    static void SetDesktop() {
        testfiles::MakeFolders(kDesktop);
        testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_SZ,
                               kDesktop + "\0"s);
    }

    static void InstallProduct(const std::string& folder) {
        testfiles::MakeFolders(folder);
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(FAKE_PRODUCT).c_str(),
                              (folder + "\\qmx.exe").c_str(), FALSE));
    }

    static programrun::Result Run(const std::string& arguments,
                                  const std::function<void(DWORD)>& whileRunning = nullptr) {
        return Checked(programrun::Run(kProgram, arguments, kToolFolder, 60000, whileRunning));
    }

    static programrun::Result Run(const std::wstring& arguments) {
        return Checked(programrun::Run(kProgram, arguments, kToolFolder));
    }

    static programrun::Result Checked(const programrun::Result& run) {
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>()) << "no window of any kind";
        EXPECT_EQ(std::count(run.programsStarted.begin(), run.programsStarted.end(), "qmx.exe"), 0)
            << "the product is not started";
        return run;
    }

    static std::string Recorded() {
        const auto value =
            testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        return value ? std::string(value->data.c_str()) : "(none)";
    }

    static void ExpectCopied(const std::vector<std::string>& targets, size_t except = 99) {
        for (size_t step = 0; step < targets.size(); ++step) {
            if (step == except) continue;
            EXPECT_EQ(ReadFile(targets[step]), ContentOf(kUpdateFiles[step]))
                << targets[step] << "\n"
                << Log();
        }
    }

    static std::string Log(const std::string& path = TempLog()) {
        return ReadFile(path).value_or("(no log)");
    }

    // Started as UAC starts an administrator's programs: not elevated.
    static DWORD RunUnelevated(const std::string& arguments) {
        PROCESS_INFORMATION started = {};
        const std::string line = "\"" + std::string(kProgram) + "\" " + arguments;
        if (!limitedtoken::Start(kProgram, line, kToolFolder, started)) return 99;
        return testprocesses::ExitCodeOnceEnded(started, 99);
    }

    // Until the run has come that far: its copies before it may take seconds each on a loaded
    // machine (each is flushed to the disk), and the wait ends as soon as the line is there.
    static bool WaitUntilLogHas(const std::string& text) {
        for (DWORD waited = 0; waited < 30000; waited += 10, Sleep(10))
            if (Log().find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(UnattendedRun, DoesEverythingFromTheProgramsFolderAndEndsWithZero) {
    InstallProduct(kInstallation);
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 0u) << Log();
    ExpectCopied(TargetsFor(kInstallation));
    EXPECT_EQ(Recorded(), kInstallation);
    EXPECT_FALSE(ReadFile(kInstallation + "\\launch.txt"s)) << "the product is not started";
    EXPECT_NE(Log().find("unattended"), std::string::npos) << Log();
    EXPECT_NE(Log().find("unbound build: no files are bound into this program"), std::string::npos)
        << "a development build says so\n"
        << Log();
}

TEST_F(UnattendedRun, NoInstallationEndsWithOneAndChangesNothing) {
    const programrun::Result run = Run("/s");
    EXPECT_EQ(run.exitCode, 1u) << Log();
    for (const std::string& target : TargetsFor("c:")) EXPECT_FALSE(ReadFile(target)) << target;
    EXPECT_EQ(Recorded(), "(none)");
    EXPECT_NE(Log().find("nothing changed"), std::string::npos) << Log();
}

// Not elevated, a held file cannot wait for the next start of Windows: it is passed over, and
// with it the installation's set stays as it was (its record too: not one file went in). The
// icon and the launcher, no part of the set, are copied.
TEST_F(UnattendedRun, HeldTargetIsPassedOverAndEndsWithTwo) {
    InstallProduct(kInstallation);
    testfiles::PlaceFile(kInstallation + "\\q"s, "held");
    HeldOpen held(kInstallation + "\\q"s);
    const DWORD start = GetTickCount();
    EXPECT_EQ(RunUnelevated("/S"), 2u) << Log();
    EXPECT_GE(GetTickCount() - start, 5000u) << "tried again for five seconds";
    held.LetGo();
    EXPECT_EQ(ReadFile(kInstallation + "\\q"s), "held");
    const std::vector<std::string> targets = TargetsFor(kInstallation);
    for (size_t step : {0, 1, 2, 3, 6}) EXPECT_FALSE(ReadFile(targets[step])) << targets[step];
    EXPECT_EQ(ReadFile(targets[4]), ContentOf("mark.ico"));
    EXPECT_EQ(ReadFile(targets[7]), ContentOf("skorel.exe"));
    EXPECT_EQ(Recorded(), "(none)");
    EXPECT_NE(Log().find("copy 6: skip"), std::string::npos) << Log();
}

// A program that is closing lets go of its file while the copy is tried again.
TEST_F(UnattendedRun, TargetLetGoWhileTriedAgainIsCopied) {
    InstallProduct(kInstallation);
    testfiles::PlaceFile(kInstallation + "\\q"s, "held");
    HeldOpen held(kInstallation + "\\q"s);
    const programrun::Result run = Run("/S", [&](DWORD) {
        EXPECT_TRUE(WaitUntilLogHas("copy 6: retry")) << Log();
        held.LetGo();
    });
    EXPECT_EQ(run.exitCode, 0u) << Log();
    ExpectCopied(TargetsFor(kInstallation));
}

TEST_F(UnattendedRun, RefusedRecordEndsWithThreeAndItsTextInTheLog) {
    InstallProduct(kInstallation);
    testregistry::DeniedKey denied(HKEY_CURRENT_CONFIG, testregistry::kInstallation);
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 3u) << Log();
    ExpectCopied(TargetsFor(kInstallation));
    EXPECT_NE(Log().find("Failed to set data for 'path'"), std::string::npos) << Log();
}

TEST_F(UnattendedRun, BadCommandLineEndsWithFourAndDoesNothing) {
    InstallProduct(kInstallation);
    // A device path names no folder of files: a copy there would be written in place.
    const std::string device = std::string("/S /D=\\\\.\\") + kInstallation;
    const std::string raw = std::string("/S /D=\\\\?\\") + kInstallation;
    for (const std::string& arguments :
         {"/S /X"s, "/X /S"s, "/S /LOG="s, "/S /D="s, "/S /D=\"\""s, "/S x"s, device, raw}) {
        SCOPED_TRACE(arguments);
        const programrun::Result run = Run(arguments);
        EXPECT_EQ(run.exitCode, 4u);
        for (const std::string& target : TargetsFor(kInstallation))
            EXPECT_FALSE(ReadFile(target)) << target;
        EXPECT_EQ(Recorded(), "(none)");
        EXPECT_FALSE(ReadFile(TempLog())) << "nothing done, no log written";
    }
}

// The search would find the installation on e:; the folder given is taken instead.
TEST_F(UnattendedRun, FolderWithBlanksIsTakenWithoutSearch) {
    InstallProduct(kInstallation);
    const std::string folder = "f:\\my apps\\sys";
    for (const std::string& option :
         {"/D=" + folder, "\"/D=" + folder + "\"", "/D=\"" + folder + "\""}) {
        SCOPED_TRACE(option);
        InstallProduct(folder);
        const programrun::Result run = Run("/S " + option);
        EXPECT_EQ(run.exitCode, 0u) << Log();
        ExpectCopied(TargetsFor(folder));
        EXPECT_EQ(Recorded(), folder);
        EXPECT_EQ(Log().find("searched"), std::string::npos) << Log();
        for (const std::string& target : TargetsFor(folder)) DeleteFileA(target.c_str());
    }
    EXPECT_FALSE(ReadFile(kInstallation + "\\hh"s)) << "the found installation is left alone";
}

TEST_F(UnattendedRun, LogGoesWhereLogSays) {
    InstallProduct(kInstallation);
    testfiles::MakeFolders("h:\\logs");
    const std::string log = "h:\\logs\\run 1.log";
    const programrun::Result run = Run("\"/LOG=" + log + "\" /S");
    EXPECT_EQ(run.exitCode, 0u);
    const std::string written = Log(log);
    EXPECT_EQ(written.substr(0, 3), "\xef\xbb\xbf") << "UTF-8 with a byte-order mark";
    EXPECT_NE(written.find("recorded \""s + kInstallation + "\""), std::string::npos) << written;
    EXPECT_FALSE(ReadFile(TempLog())) << "not in the temporary folder";
}

// A folder given that holds no product is a mistake (a typo, a folder of another PC): the run
// changes nothing, the good record included.
TEST_F(UnattendedRun, FolderGivenWithoutTheProductEndsWithOneAndChangesNothing) {
    InstallProduct(kInstallation);
    testregistry::SetValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path", REG_SZ,
                           kInstallation + "\0"s);
    testfiles::MakeFolders("f:\\typo");
    for (const char* folder : {"f:\\typo", "f:\\nowhere"}) {
        SCOPED_TRACE(folder);
        const programrun::Result run = Run("/S /D="s + folder);
        EXPECT_EQ(run.exitCode, 1u) << Log();
        for (const std::string& target : TargetsFor(folder))
            EXPECT_FALSE(ReadFile(target)) << target;
        EXPECT_FALSE(ReadFile(kInstallation + "\\hh"s));
        EXPECT_EQ(Recorded(), kInstallation);
        EXPECT_NE(Log().find("no qmx.exe in the folder given: nothing changed"), std::string::npos)
            << Log();
    }
}

// Not one file went into the folder: a record of it would replace a good one.
TEST_F(UnattendedRun, NoRecordWhenEveryInstallationCopyFails) {
    InstallProduct(kInstallation);
    testregistry::SetValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path", REG_SZ,
                           "d:\\old\0"s);
    const std::vector<std::string> targets = TargetsFor(kInstallation);
    for (size_t step : {0, 1, 2, 3, 5, 6}) testfiles::MakeFolders(targets[step]);
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 2u) << Log();
    EXPECT_EQ(Recorded(), "d:\\old");
    EXPECT_EQ(ReadFile("c:\\mark.ico"), ContentOf("mark.ico"));
    EXPECT_EQ(ReadFile(kDesktop + "\\skorel.exe"s), ContentOf("skorel.exe"));
    EXPECT_NE(Log().find("every copy into the installation folder failed: the record is left as "
                         "it was"),
              std::string::npos)
        << Log();
}

// As the system's own account (a start-up script, a remote run with -s) the run's desktop is the
// system profile's: nobody sees it, and for a 32-bit program on 64-bit Windows it is led to a
// folder that normally does not exist. That, and a desktop not to be had, gives the common one.
struct DesktopCase {
    const char* name;
    const char* desktop;  // the value the run reads; nullptr: none
    bool folderExists;
    const char* why;
};

const char kSystemProfileDesktop[] = "c:\\windows\\system32\\config\\systemprofile\\Desktop";
const char kRedirectedDesktop[] = "C:\\Windows\\SysWOW64\\config\\systemprofile\\Desktop";
const char kCommonDesktop[] = "c:\\users\\Public\\Desktop";

const DesktopCase kDesktopCases[] = {
    {"SystemProfiles", kSystemProfileDesktop, true, "the system profile's"},
    {"SystemProfilesRedirected", kRedirectedDesktop, false, "the system profile's"},
    {"NotRecorded", nullptr, false, "not recorded"},
    {"Empty", "", false, "not recorded"},
    {"Missing", "f:\\gone\\Desktop", false, "missing"},
};

TEST_F(UnattendedRun, LauncherGoesOnTheCommonDesktopWhenTheRunsOwnIsNotAPersons) {
    InstallProduct(kInstallation);
    testfiles::MakeFolders(kCommonDesktop);
    for (const DesktopCase& c : kDesktopCases) {
        SCOPED_TRACE(c.name);
        if (!c.desktop)
            testregistry::DeleteValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop");
        else
            testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop",
                                   REG_SZ, c.desktop + "\0"s);
        if (c.folderExists) testfiles::MakeFolders(c.desktop);
        const std::string common = kCommonDesktop + "\\skorel.exe"s;
        DeleteFileA(common.c_str());

        const programrun::Result run = Run("/S");

        EXPECT_EQ(run.exitCode, 0u) << Log();
        EXPECT_EQ(ReadFile(common), ContentOf("skorel.exe")) << Log();
        if (c.folderExists) {
            EXPECT_FALSE(ReadFile(c.desktop + "\\skorel.exe"s));
        }
        EXPECT_FALSE(ReadFile("g:\\skorel.exe")) << "not in the current drive's root";
        const std::string line =
            "the desktop folder is "s + c.why + ": the launcher goes on the common desktop \"";
        const size_t at = Log().find(line);
        ASSERT_NE(at, std::string::npos) << Log();
        EXPECT_STRCASEEQ(Log().substr(at + line.size(), sizeof kCommonDesktop).c_str(),
                         (kCommonDesktop + "\""s).c_str())
            << Log();
        EXPECT_EQ(Recorded(), kInstallation);
    }
}

// The log given cannot be made: it goes to the temporary folder, and its first line says where
// it was meant to go and why it is not there. Where even that fails the run goes on, its exit
// code as ever.
TEST_F(UnattendedRun, LogThatCannotBeMadeGoesToTheTemporaryFolder) {
    InstallProduct(kInstallation);
    testfiles::MakeFolders("h:\\logs");
    for (const char* log : {"h:\\no such\\run.log", "h:\\logs"}) {
        SCOPED_TRACE(log);
        DeleteFileA(TempLog().c_str());
        const programrun::Result run = Run("/S \"/LOG="s + log + "\"");
        EXPECT_EQ(run.exitCode, 0u) << Log();
        const std::string written = Log();
        const std::string first = "log meant for \""s + log + "\", written here: error ";
        ASSERT_GT(written.size(), 3u + 13u);
        EXPECT_EQ(written.substr(3 + 13, first.size()), first)
            << "after the byte-order mark and the time of day\n"
            << written;
        EXPECT_NE(written.find("recorded \""s + kInstallation + "\""), std::string::npos)
            << written;
    }
    const std::string temp = TempFolder().substr(0, TempFolder().size() - 1);
    ASSERT_TRUE(DeleteFileA(TempLog().c_str()));
    ASSERT_TRUE(RemoveDirectoryA(temp.c_str()));
    for (const std::string& target : TargetsFor(kInstallation)) DeleteFileA(target.c_str());
    const programrun::Result run = Run("/S \"/LOG=h:\\no such\\run.log\"");
    EXPECT_EQ(run.exitCode, 0u);
    ExpectCopied(TargetsFor(kInstallation));
    EXPECT_FALSE(ReadFile(TempLog()));
}

// Paths are taken in the system's code page, here the Western one. A /D= or /LOG= that it
// cannot express would name another file, or none: the run does nothing and ends with 4.
TEST_F(UnattendedRun, FolderAndLogBeyondTheSystemsCodePageEndWithFour) {
    ASSERT_EQ(GetACP(), 1252u) << "the test run's code page for programs is the Western one";
    const std::string jose = "e:\\Users\\Jos\xe9";
    InstallProduct(jose);
    const programrun::Result run = Run(L"/S /D=e:\\Users\\Jos\u00e9");
    EXPECT_EQ(run.exitCode, 0u) << Log();
    ExpectCopied(TargetsFor(jose));
    EXPECT_EQ(Recorded(), jose);
    EXPECT_NE(Log().find("installation folder given \"e:\\Users\\Jos\xc3\xa9\": no search"),
              std::string::npos)
        << Log();
    for (const std::string& target : TargetsFor(jose)) DeleteFileA(target.c_str());
    ASSERT_TRUE(DeleteFileA(TempLog().c_str()));

    testfiles::MakeFolders("h:\\logs");
    for (const wchar_t* arguments :
         {L"/S /D=e:\\\u05e9\u05e8\u05ea", L"/S \"/LOG=h:\\logs\\\u05d9\u05d5\u05de\u05df.log\"",
          L"/S /LOG=h:\\logs\\\u0141\u00f3d\u017a.log"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        const programrun::Result bad = Run(arguments);
        EXPECT_EQ(bad.exitCode, 4u);
        for (const std::string& target : TargetsFor(jose)) EXPECT_FALSE(ReadFile(target)) << target;
        EXPECT_FALSE(ReadFile(TempLog())) << "nothing done, no log written";
        EXPECT_FALSE(
            ReadFile("h:\\logs\\?\xf3"
                     "d?.log"));
        EXPECT_FALSE(ReadFile("h:\\logs\\Lodz.log")) << "no near match taken";
    }
}

// A run's desktop and installation read in the system's code page, not as Hebrew.
TEST_F(UnattendedRun, SystemPathsAreLoggedInTheSystemsCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the test run's code page for programs is the Western one";
    const std::string installation = "e:\\Users\\Jos\xe9\\sys";
    const std::string desktop = "f:\\Users\\Jos\xe9\\Desktop";
    InstallProduct(installation);
    testfiles::MakeFolders(desktop);
    testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_SZ,
                           desktop + "\0"s);
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 0u) << Log();
    EXPECT_EQ(ReadFile(desktop + "\\skorel.exe"), ContentOf("skorel.exe"));
    for (const char* line : {"installation found \"e:\\Users\\Jos\xc3\xa9\\sys\"",
                             "desktop folder \"f:\\Users\\Jos\xc3\xa9\\Desktop\""})
        EXPECT_NE(Log().find(line), std::string::npos) << line << "\n" << Log();
}

// /S shows no box of any kind, not even the help; and fails, however it fails, with a code of
// its own, never the runtime's box nor the system's.
TEST_F(UnattendedRun, QuestionMarkWithSilentIsABadCommandLine) {
    const programrun::Result run = Run("/S /?");
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_FALSE(ReadFile(TempLog()));
}

TEST_F(UnattendedRun, UnexpectedFailuresEndWithFiveAndNoBox) {
    const std::string probe = testfiles::BuildFile(FAILURE_PROBE);
    for (const char* failure : {"terminate", "crash"}) {
        SCOPED_TRACE(failure);
        const programrun::Result run = programrun::Run(probe, failure, kToolFolder, 30000);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 5u);
        EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>());
        EXPECT_EQ(run.programsStarted, std::vector<std::string>()) << "no crash reporter";
    }
    const programrun::Result run = programrun::Run(probe, "error-mode", kToolFolder, 30000);
    const DWORD wanted = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX;
    EXPECT_EQ(run.exitCode & wanted, wanted) << "no box for a drive without a medium, nor a crash";
}

// A second run while one copies would copy over the same files: it does nothing and ends with 6.
TEST_F(UnattendedRun, SecondRunAtOnceEndsWithSixAndTouchesNothing) {
    InstallProduct(kInstallation);
    const std::string other = "f:\\other";
    InstallProduct(other);
    testfiles::PlaceFile(kInstallation + "\\q"s, "held");
    HeldOpen held(kInstallation + "\\q"s);
    programrun::Result second;
    DWORD secondTook = 0;
    const programrun::Result first = Run("/S", [&](DWORD) {
        EXPECT_TRUE(WaitUntilLogHas("copy 6: retry")) << Log();
        const DWORD start = GetTickCount();
        second = Run("/S /LOG=h:\\second.log /D=" + other);
        secondTook = GetTickCount() - start;
        EXPECT_NE(Log().find("copy 6: retry"), std::string::npos) << "the first is still at it";
        held.LetGo();
    });
    EXPECT_EQ(second.exitCode, 6u);
    EXPECT_LT(secondTook, 5000u) << "it does not wait for the first";
    for (const char* name : {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"})
        EXPECT_FALSE(ReadFile(other + "\\" + name)) << name;
    EXPECT_FALSE(ReadFile("h:\\second.log"));
    EXPECT_EQ(first.exitCode, 0u) << Log();
    ExpectCopied(TargetsFor(kInstallation));
    EXPECT_EQ(Recorded(), kInstallation);
}

// A large file, and the run ended from outside at several moments while it copies it: the
// target then holds exactly its old bytes or exactly the new ones, never a file cut short; and
// the next run leaves nothing but the update's files behind.
class KilledRun : public UnattendedRun {
public:
    static constexpr DWORD kMiB = 1 << 20;
    static constexpr DWORD kNewMiB = 256;
    static constexpr DWORD kOldMiB = 3;

    // Each MiB of the new file has bytes of its own, so that a mix of parts shows.
    static char NewByte(DWORD mib) { return static_cast<char>('A' + mib % 26); }

    static void WriteLarge(const std::string& path, DWORD mibs, bool isNew) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
        std::string chunk(kMiB, 'o');
        for (DWORD mib = 0; mib < mibs; ++mib) {
            if (isNew) chunk.assign(kMiB, NewByte(mib));
            DWORD written = 0;
            ASSERT_TRUE(WriteFile(file, chunk.data(), kMiB, &written, nullptr));
        }
        CloseHandle(file);
    }

    // "old", "new", or what else the file holds.
    static std::string Holds(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "no file";
        const DWORD size = GetFileSize(file, nullptr);
        std::string kind = size == kOldMiB * kMiB ? "old" : size == kNewMiB * kMiB ? "new" : "";
        std::string chunk(kMiB, '\0');
        for (DWORD mib = 0; !kind.empty() && mib < size / kMiB; ++mib) {
            DWORD read = 0;
            ::ReadFile(file, &chunk[0], kMiB, &read, nullptr);
            const char expected = kind == "old" ? 'o' : NewByte(mib);
            if (read != kMiB || chunk.find_first_not_of(expected) != std::string::npos)
                kind.clear();
        }
        CloseHandle(file);
        return kind.empty() ? std::to_string(size) + " bytes, neither old nor new" : kind;
    }

    // The files of the folder other than those named, with their sizes.
    static std::vector<std::pair<std::string, DWORD>> OthersIn(
        const std::string& folder, const std::vector<std::string>& named) {
        std::vector<std::pair<std::string, DWORD>> others;
        WIN32_FIND_DATAA entry;
        HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) return others;
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == ".." ||
                std::find(named.begin(), named.end(), name) != named.end())
                continue;
            others.emplace_back(name, entry.nFileSizeLow);
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
        return others;
    }
};

// How much of the new file is written: into the target, or into any other file of the folder
// (the update's own ways); none while it has not begun.
std::optional<DWORD> NewBytesWritten(const std::string& target,
                                     const std::vector<std::string>& installed) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data) &&
        data.nFileSizeLow != KilledRun::kOldMiB * KilledRun::kMiB)
        return data.nFileSizeLow;
    std::optional<DWORD> most;
    for (const auto& other : KilledRun::OthersIn(target.substr(0, target.rfind('\\')), installed))
        if (!most || other.second > *most) most = other.second;
    return most;
}

TEST_F(KilledRun, TargetHoldsTheOldBytesOrTheNewOnesAndNothingIsLeftAfterTheNextRun) {
    InstallProduct(kInstallation);
    const std::string target = kInstallation + "\\hh"s;
    WriteLarge(kUpdateFolder + "\\hh"s, kNewMiB, true);
    const std::vector<std::string> installed = {"qmx.exe", "hh", "h",          "qq",
                                                "qmx.pif", "q",  "reportd.exe"};
    // Moments by how much of the new file has been written beside the target: as soon as it
    // is there, a quarter, a half, three quarters, all of it (while it goes to the disk and
    // takes the target's name).
    int cutShortBeside = 0;
    for (const DWORD eighths : {0u, 2u, 4u, 6u, 8u}) {
        SCOPED_TRACE(std::to_string(eighths) + "/8 written");
        WriteLarge(target, kOldMiB, false);
        ASSERT_EQ(Holds(target), "old");
        const DWORD bytes = kNewMiB * kMiB / 8 * eighths;
        bool killed = false;
        const programrun::Result run = Run("/S", [&](DWORD process) {
            HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, process);
            ASSERT_TRUE(handle);
            for (DWORD waited = 0; !killed && waited < 30000; ++waited, Sleep(1)) {
                const std::optional<DWORD> written = NewBytesWritten(target, installed);
                if (written && *written >= bytes) killed = TerminateProcess(handle, 99);
                if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) break;
            }
            CloseHandle(handle);
        });
        ASSERT_TRUE(killed) << "the run ended before the moment came\n" << Log();
        EXPECT_EQ(run.exitCode, 99u);
        const std::string holds = Holds(target);
        EXPECT_TRUE(holds == "old" || holds == "new") << holds;
        for (const auto& other : OthersIn(kInstallation, installed))
            if (other.second < kNewMiB * kMiB) ++cutShortBeside;
        // The product holds no file of the update's, the next run replaces each of them.
        const programrun::Result next = Run("/S");
        EXPECT_EQ(next.exitCode, 0u) << Log();
        EXPECT_EQ(Holds(target), "new");
        EXPECT_EQ(OthersIn(kInstallation, installed),
                  (std::vector<std::pair<std::string, DWORD>>()))
            << "left behind";
    }
    EXPECT_GT(cutShortBeside, 0) << "no kill came while the new file was still being written";
}

// The files in use: the running product holds its files open, a deployment runs the update
// during working hours and again at every boot.
class FilesInUse : public UnattendedRun {
protected:
    static constexpr const char* kSet[] = {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"};

    void SetUp() override {
        UnattendedRun::SetUp();
        ASSERT_EQ(restart::PendingRenames(), std::vector<std::wstring>())
            << "left by an earlier run";
        InstallProduct(kInstallation);
        for (const char* name : kSet) testfiles::PlaceFile(kInstallation + "\\"s + name, "old");
        testfiles::PlaceFile("c:\\mark.ico", "old");
        testfiles::PlaceFile(kDesktop + "\\skorel.exe"s, "old");
    }

    // A test that does not restart leaves no rename behind.
    void TearDown() override { restart::ClearPendingRenames(); }

    // Wine's restart writes its own desktop folder into the entry; a user's stays.
    static void RestartWindows() {
        restart::RestartWindows();
        SetDesktop();
    }

    // Each of the six: "new", "old" or what it holds, and a mark for a file left beside it.
    static std::string SetState() {
        std::string state;
        for (const char* name : kSet) {
            const std::string target = kInstallation + "\\"s + name;
            const auto content = ReadFile(target);
            state += !state.empty() ? " " : "";
            state +=
                name + "="s + (content == ContentOf(name) ? "new" : content.value_or("(none)"));
            if (!testfiles::FilesBeside(target).empty()) state += "+beside";
        }
        return state;
    }

    static std::string AllSix(const char* state) {
        std::string all;
        for (const char* name : kSet)
            all += (all.empty() ? "" : " ") + std::string(name) + "=" + state;
        return all;
    }
};

// The product holds qq as a DOS program would: with no sharing, sharing reading, or sharing
// reading and writing (a deny-none open). Elevated, /S waits its 5 seconds, then all six
// renames go to the next start of Windows: until then the product runs the old set whole.
class HeldSetTest : public FilesInUse, public testing::WithParamInterface<DWORD> {};

TEST_P(HeldSetTest, AllSixWaitForTheRestartAndEndWith3010) {
    {
        HeldOpen held(kInstallation + "\\qq"s, GetParam());
        const programrun::Result run = Run("/S");
        EXPECT_EQ(run.exitCode, 3010u) << Log();
        held.LetGo();
        EXPECT_EQ(SetState(), AllSix("old+beside")) << Log();
        EXPECT_NE(Log().find("copy 3: at the next start of Windows"), std::string::npos) << Log();
        EXPECT_EQ(Log().find("no right"), std::string::npos) << Log();
        EXPECT_EQ(ReadFile("c:\\mark.ico"), ContentOf("mark.ico")) << "not one of the set";
        EXPECT_EQ(ReadFile(kDesktop + "\\skorel.exe"s), ContentOf("skorel.exe"));
        EXPECT_EQ(Recorded(), kInstallation);
        EXPECT_EQ(restart::PendingRenames().size(), 12u);
    }
    RestartWindows();
    EXPECT_EQ(SetState(), AllSix("new"));
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
}

INSTANTIATE_TEST_SUITE_P(Sharing, HeldSetTest,
                         testing::Values(DWORD(0), DWORD(FILE_SHARE_READ),
                                         DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return info.param == 0                 ? "NoSharing"
                                    : info.param == FILE_SHARE_READ ? "ReadSharing"
                                                                    : "ReadAndWriteSharing";
                         });

// The icon and the launcher are no part of the set: each waits on its own.
class HeldSingleTest : public FilesInUse, public testing::WithParamInterface<size_t> {};

TEST_P(HeldSingleTest, WaitsForTheRestartAloneWhileTheSetChangesNow) {
    const std::string target = TargetsFor(kInstallation)[GetParam()];
    {
        HeldOpen held(target, FILE_SHARE_READ | FILE_SHARE_WRITE);
        const programrun::Result run = Run("/S");
        EXPECT_EQ(run.exitCode, 3010u) << Log();
        EXPECT_EQ(SetState(), AllSix("new"));
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(restart::PendingRenames().size(), 2u);
    }
    RestartWindows();
    EXPECT_EQ(ReadFile(target), ContentOf(kUpdateFiles[GetParam()]));
    EXPECT_EQ(testfiles::FilesBeside(target), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(IconAndLauncher, HeldSingleTest, testing::Values(size_t(4), size_t(7)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return info.param == 4 ? "Icon" : "Launcher";
                         });

// Not elevated, nothing can be scheduled: the held one is passed over, and with it the set
// keeps its old files whole.
TEST_F(FilesInUse, UnelevatedRunPassesOverTheHeldFileAndEndsWithTwo) {
    HeldOpen held(kInstallation + "\\qq"s, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(RunUnelevated("/S"), 2u) << Log();
    EXPECT_EQ(SetState(), AllSix("old")) << Log();
    EXPECT_NE(Log().find("copy 3: skip"), std::string::npos) << Log();
    EXPECT_NE(Log().find("copy 3 passed over: the installation was left as it was"),
              std::string::npos)
        << Log();
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
}

// The start-up script runs the update again at every boot, while the product runs: holding its
// files sharing reading, or sharing nothing (then the files cannot be read, and their sizes and
// times of writing, the sources' since each copy, tell that they hold the update's bytes).
class UpdatedPcTest : public FilesInUse, public testing::WithParamInterface<DWORD> {};

// The file's identity on its volume: a file replaced, even by one of the same bytes and time, is
// another file.
ULONGLONG FileIndexOf(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information = {};
    const BOOL got = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return got ? ULONGLONG(information.nFileIndexHigh) << 32 | information.nFileIndexLow : 0;
}

TEST_P(UpdatedPcTest, ReRunWritesNothingAndEndsWithZero) {
    ASSERT_EQ(Run("/S").exitCode, 0u) << Log();
    const std::vector<std::string> targets = TargetsFor(kInstallation);
    std::vector<ULONGLONG> files;
    std::vector<std::unique_ptr<HeldOpen>> held;
    for (const std::string& target : targets) {
        files.push_back(FileIndexOf(target));
        ASSERT_NE(files.back(), 0u) << target;
        held.push_back(std::make_unique<HeldOpen>(target, GetParam()));
    }
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 0u) << Log();
    held.clear();
    for (size_t step = 0; step < targets.size(); ++step) {
        EXPECT_EQ(FileIndexOf(targets[step]), files[step]) << targets[step] << ": replaced";
        EXPECT_NE(Log().find("copy " + std::to_string(step + 1) + " "), std::string::npos);
    }
    size_t upToDate = 0;
    for (size_t at = Log().find("already up to date"); at != std::string::npos;
         at = Log().find("already up to date", at + 1))
        ++upToDate;
    EXPECT_EQ(upToDate, targets.size()) << Log();
    EXPECT_EQ(SetState(), AllSix("new"));
}

INSTANTIATE_TEST_SUITE_P(Sharing, UpdatedPcTest, testing::Values(DWORD(FILE_SHARE_READ), DWORD(0)),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return info.param ? "ReadSharing" : "NoSharing";
                         });

// The deployment's case: the product holds qq with a deny-none open while /S runs; later the
// PC restarts, and at the next boot the script runs the update again with the product running.
TEST_F(FilesInUse, DenyNoneHolderThenRestartThenReRun) {
    HeldOpen held(kInstallation + "\\qq"s, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const DWORD first = Run("/S").exitCode;
    const std::string before = SetState();
    held.LetGo();
    RestartWindows();
    const std::string after = SetState();
    HeldOpen again(kInstallation + "\\qq"s, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const DWORD rerun = Run("/S").exitCode;
    const std::string rerunState = SetState();
    const bool renamesLeft = !restart::PendingRenames().empty();
    again.LetGo();
    RestartWindows();
    const std::string afterSecondRestart = SetState();
    std::cout << "first run: exit " << first << "\n  before restart: " << before
              << "\n  after restart:  " << after << "\nre-run, product running: exit " << rerun
              << "\n  before restart: " << rerunState
              << "\n  after restart:  " << afterSecondRestart << "\n";
    EXPECT_EQ(first, 3010u);
    EXPECT_EQ(before, AllSix("old+beside"));
    EXPECT_EQ(after, AllSix("new"));
    EXPECT_EQ(rerun, 0u) << Log();
    EXPECT_EQ(rerunState, AllSix("new"));
    EXPECT_FALSE(renamesLeft) << "nothing waits for the restart";
    EXPECT_EQ(afterSecondRestart, AllSix("new"));
}

// A second run before the restart leaves the first run's files and renames as they are: what
// they put in place is what counts. Its own files go by names of their own, their renames come
// after the first run's, and a file whose waiting one holds its bytes already is not written.
TEST_F(FilesInUse, SecondRunWhileRenamesArePendingComesAfterThem) {
    HeldOpen held(kInstallation + "\\qq"s);
    ASSERT_EQ(Run("/S").exitCode, 3010u) << Log();
    const std::vector<std::wstring> pending = restart::PendingRenames();
    ASSERT_EQ(pending.size(), 12u);
    const std::vector<std::string> firstBeside = testfiles::FilesBeside(kInstallation + "\\hh"s);
    ASSERT_EQ(firstBeside.size(), 1u);
    testfiles::PlaceFile(kUpdateFolder + "\\hh"s, "second run's hh");
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    const std::vector<std::wstring> both = restart::PendingRenames();
    ASSERT_EQ(both.size(), 14u) << "only hh changed";
    EXPECT_EQ(std::vector<std::wstring>(both.begin(), both.begin() + 12), pending);
    EXPECT_EQ(lstrcmpiW(both[13].c_str(), L"!\\??\\e:\\apps\\sys\\hh"), 0) << "hh's rename last";
    EXPECT_EQ(ReadFile(firstBeside[0]), ContentOf("hh")) << "the first run's file as it was";
    held.LetGo();
    RestartWindows();
    EXPECT_EQ(ReadFile(kInstallation + "\\hh"s), "second run's hh");
    EXPECT_EQ(SetState(), "hh=second run's hh h=new qq=new qmx.pif=new q=new reportd.exe=new");
}

// Another program holds a target for a moment, as a virus scanner or the shell does, with the
// sharing they use: none, reading and writing (a DOS program's deny-none open), or everything
// (a reader that lets others delete: the rename itself meets it). It lets go 300 ms after the
// step before the one that meets it is done: the copy waits for it and goes on; no retry, no
// restart. A holder that shares deleting passes qq's own step and is met at the set's end, after
// copy 7; let go 300 ms after copy 2, it was gone before then on a loaded machine.
class BriefHolderTest : public FilesInUse, public testing::WithParamInterface<DWORD> {};

TEST_P(BriefHolderTest, IsWaitedForAndNeverToldAsHeld) {
    HeldOpen held(kInstallation + "\\qq"s, GetParam());
    const char* stepBefore = (GetParam() & FILE_SHARE_DELETE)
                                 ? "copy 7 \"d:\\update\\reportd.exe\" to"
                                 : "copy 2 \"d:\\update\\h\" to";
    const programrun::Result run = Run("/S", [&](DWORD) {
        ASSERT_TRUE(WaitUntilLogHas(stepBefore)) << Log();
        Sleep(300);
        held.LetGo();
    });
    EXPECT_EQ(run.exitCode, 0u) << Log();
    EXPECT_EQ(SetState(), AllSix("new"));
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
    const std::string log = Log();
    const std::string busyLine = "copy 3 \"qq\": busy ";
    const size_t busy = log.find(busyLine);
    ASSERT_NE(busy, std::string::npos) << log;
    // How long is timing's: the 300 ms less what the step took to meet the hold.
    const int busyMs = std::atoi(log.c_str() + busy + busyLine.size());
    EXPECT_GT(busyMs, 0) << log;
    EXPECT_LT(busyMs, 3000) << log;
    EXPECT_NE(log.find(" ms, then ok", busy), std::string::npos) << log;
    EXPECT_EQ(log.find("copy 3: retry"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Sharing, BriefHolderTest,
                         testing::Values(DWORD(0), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE),
                                         DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE |
                                               FILE_SHARE_DELETE)),
                         [](const testing::TestParamInfo<DWORD>& info) {
                             return info.param == 0 ? "NoSharing"
                                    : info.param == (FILE_SHARE_READ | FILE_SHARE_WRITE)
                                        ? "DenyNone"
                                        : "All";
                         });

// A holder that outlasts the wait is held: the set waits for the restart as before, once about
// three seconds of waiting are spent.
TEST_F(FilesInUse, HolderBeyondTheWaitIsHeld) {
    HeldOpen held(kInstallation + "\\qq"s, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const DWORD start = GetTickCount();
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    EXPECT_GE(GetTickCount() - start, 3000u) << "waited for it first";
    held.LetGo();
    EXPECT_EQ(SetState(), AllSix("old+beside")) << Log();
}

// Every new file of the installation folder, the desktop and c:\\ is opened for 400 ms by a
// watcher, reading and letting others read and write, as the shell and scanners do: no file of
// the update is held, nothing waits for the restart.
TEST_F(FilesInUse, NewFilesReadForAMomentHoldNothingUp) {
    const std::string ready = "g:\\watcher\\ready";
    const std::string watched = "g:\\watcher\\log";
    testfiles::MakeFolders("g:\\watcher");
    const std::string line = "\"" + testfiles::BuildFile(NEW_FILE_WATCHER) +
                             "\" --hold-ms=400 --share=rw --ready=" + ready + " --log=" + watched +
                             " " + kInstallation + " " + kDesktop + " c:\\";
    PROCESS_INFORMATION watcher = {};
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = line;
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               "c:\\", &startup, &watcher));
    ASSERT_TRUE(testfiles::WaitForFile(ready)) << "the watcher never watched";
    const programrun::Result run = Run("/S");
    DeleteFileA(ready.c_str());
    EXPECT_EQ(WaitForSingleObject(watcher.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(watcher.hThread);
    CloseHandle(watcher.hProcess);
    EXPECT_EQ(run.exitCode, 0u) << Log();
    EXPECT_EQ(SetState(), AllSix("new"));
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
    // The watcher tries a file for 100 ms while its writer still has it; under load the update
    // may hold any one file of the set a little longer after its rename (hh was missed so once),
    // so what shows the watcher at work is that it held some of them under their names.
    const std::string holds = ReadFile(watched).value_or("");
    bool heldOfTheSet = false;
    for (const char* name : kSet)
        heldOfTheSet = heldOfTheSet || holds.find("held "s + name + " ") != std::string::npos;
    EXPECT_TRUE(heldOfTheSet) << "the watcher held none of the set's files: " << holds;
}

// What reaches the installation at the restart when runs follow each other before it: run A,
// with qq held, leaves the set to the restart; a later run B, of another version, is ended at
// chosen moments, or fails. The restart must put one version in place whole, never a file cut
// short or two versions mixed. A new wineserver carries out the renames, as wineboot -r does.
class RestartSetTest : public FilesInUse {
public:
    static constexpr DWORD kMiB = 1 << 20;
    static constexpr DWORD kLaterMiB = 16;

    // Run B's bytes: large, so that a run can be ended while it writes any one of them.
    static std::string Later(const std::string& name) {
        std::string bytes(kLaterMiB * kMiB, name[0]);
        bytes.replace(0, name.size(), name);
        return bytes;
    }

    static void PlaceLaterVersion() {
        for (const char* name : kSet)
            testfiles::WriteFile(kUpdateFolder + "\\"s + name, Later(name));
    }

    // Each of the six: "old", "A" (ContentOf), "B" (Later) or how many bytes it holds else.
    static std::string Versions() {
        std::string versions;
        for (const char* name : kSet) {
            const std::optional<std::string> content = ReadFile(kInstallation + "\\"s + name);
            versions += versions.empty() ? "" : " ";
            versions += !content                      ? "(none)"
                        : *content == "old"           ? "old"
                        : *content == ContentOf(name) ? "A"
                        : *content == Later(name)     ? "B"
                                                      : std::to_string(content->size()) + " bytes";
        }
        return versions;
    }

    static std::string AllSixAre(const char* version) {
        std::string all;
        for (size_t at = 0; at < std::size(kSet); ++at)
            all += (at ? " " : "") + std::string(version);
        return all;
    }

    // Run A: qq held while it runs, its set left to the restart.
    void RunA() {
        HeldOpen held(kInstallation + "\\qq"s);
        ASSERT_EQ(Run("/S").exitCode, 3010u) << Log();
        ASSERT_EQ(restart::PendingRenames().size(), 12u);
    }

    // The size of the largest file beside the target that is not run A's.
    static DWORD LaterBesideBytes(const std::string& target) {
        DWORD most = 0;
        for (const std::string& beside : testfiles::FilesBeside(target)) {
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (GetFileAttributesExA(beside.c_str(), GetFileExInfoStandard, &data) &&
                data.nFileSizeLow > most)
                most = data.nFileSizeLow;
        }
        return most;
    }

    // Run B, ended once half of the member's file is written beside its target.
    static bool RunBEndedWhileWriting(const char* member) {
        const std::string target = kInstallation + "\\"s + member;
        bool killed = false;
        Run("/S", [&](DWORD process) {
            HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process);
            ASSERT_TRUE(handle);
            for (DWORD waited = 0; !killed && waited < 30000; ++waited, Sleep(1)) {
                if (LaterBesideBytes(target) >= kLaterMiB * kMiB / 2)
                    killed = TerminateProcess(handle, 99);
                if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) break;
            }
            CloseHandle(handle);
        });
        return killed;
    }
};

TEST_F(RestartSetTest, LaterRunEndedWhileWritingLeavesTheEarlierSetWhole) {
    PlaceLaterVersion();
    for (const char* member : kSet) {
        SCOPED_TRACE(member);
        for (const char* name : kSet) testfiles::PlaceFile(kInstallation + "\\"s + name, "old");
        for (const char* name : kSet)
            testfiles::WriteFile(kUpdateFolder + "\\"s + name, ContentOf(name));
        ASSERT_NO_FATAL_FAILURE(RunA());
        PlaceLaterVersion();
        ASSERT_TRUE(RunBEndedWhileWriting(member)) << "run B ended before the moment came";
        EXPECT_EQ(restart::PendingRenames().size(), 12u) << "run B scheduled nothing";
        RestartWindows();
        EXPECT_EQ(Versions(), AllSixAre("A"));
        EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
    }
}

// A leaves the set to the restart; B, the same update with nothing held, finds A's files
// holding its bytes and writes nothing; C, another version, is ended part way. A's set lands.
TEST_F(RestartSetTest, EarlierEntriesThenARunThatFindsThemDoneThenOneEnded) {
    ASSERT_NO_FATAL_FAILURE(RunA());
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    EXPECT_EQ(restart::PendingRenames().size(), 12u) << Log();
    EXPECT_NE(Log().find("waits for the restart already"), std::string::npos) << Log();
    PlaceLaterVersion();
    ASSERT_TRUE(RunBEndedWhileWriting("q"));
    RestartWindows();
    EXPECT_EQ(Versions(), AllSixAre("A"));
}

// B, of another version, runs whole after A: its renames come after A's, and B's set lands.
TEST_F(RestartSetTest, LaterRunDoneWholeLandsAfterTheEarlierOne) {
    ASSERT_NO_FATAL_FAILURE(RunA());
    PlaceLaterVersion();
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    EXPECT_NE(Log().find("renames of an earlier run wait for the restart: this run's come after "
                         "them"),
              std::string::npos)
        << Log();
    EXPECT_NE(Log().find("the installation's files take their names at the next start of "
                         "Windows: 6 renames"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Versions(), AllSixAre("old"));
    RestartWindows();
    EXPECT_EQ(Versions(), AllSixAre("B"));
}

// The read-only, hidden and system marks the installation had before A reach the targets at
// the restart, through B as well.
TEST_F(RestartSetTest, MarksSurviveASecondRunBeforeTheRestart) {
    const std::string hh = kInstallation + "\\hh"s;
    const std::string h = kInstallation + "\\h"s;
    testfiles::SetMarks(hh, FILE_ATTRIBUTE_READONLY);
    testfiles::SetMarks(h, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_NO_FATAL_FAILURE(RunA());
    PlaceLaterVersion();
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    RestartWindows();
    EXPECT_EQ(Versions(), AllSixAre("B"));
    EXPECT_EQ(GetFileAttributesA(hh.c_str()) & 0x7, DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(h.c_str()) & 0x7,
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    testfiles::SetMarks(hh, FILE_ATTRIBUTE_NORMAL);
}

// A drive of its own that fills: a tmpfs of the size given, mounted outside the tests' drives
// and given a letter of the prefix's (a folder of a drive it were mounted on would be a mount
// point, which an elevated run writes nothing through).
class SmallDisk {
public:
    SmallDisk(const char* letter, const char* size) : letter_(letter) {
        const std::string made = unixcommand::Output(
            "folder=$(mktemp -d) && mount -t tmpfs -o size=" + std::string(size) +
            " tmpfs \"$folder\" && ln -sfn \"$folder\" \"$WINEPREFIX/dosdevices/" + letter_ +
            ":\" && echo \"$folder\"");
        folder_ = made.substr(0, made.find_first_of("\r\n"));
        EXPECT_FALSE(folder_.empty()) << "cannot mount a small disk as " << letter << ":";
    }
    ~SmallDisk() {
        if (folder_.empty()) return;
        unixcommand::Run("rm -f \"$WINEPREFIX/dosdevices/" + letter_ + ":\"; umount " +
                         unixcommand::Quoted(folder_) + " && rmdir " +
                         unixcommand::Quoted(folder_));
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    std::string letter_;
    std::string folder_;
};

// Any member that cannot be written keeps all six as they were, unattended: exit 2, the member
// named, and nothing left beside them.
TEST_F(FilesInUse, AMemberThatFailsKeepsTheSetAsItWas) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arrange;
        const char* told;
        const char* alsoTold = "";
    };
    const std::string installation = kInstallation;
    const Case kCases[] = {
        {"its source missing",
         [] {
             DeleteFileA((kUpdateFolder + "\\q"s).c_str());
             return std::shared_ptr<void>();
         },
         "copy 6 passed over"},
        {"a folder in its place",
         [&] {
             DeleteFileA((installation + "\\h").c_str());
             testfiles::MakeFolders(installation + "\\h");
             return std::shared_ptr<void>();
         },
         "copy 2 passed over"},
        {"its source held",
         [] { return std::shared_ptr<void>(std::make_shared<HeldOpen>(kUpdateFolder + "\\qq"s)); },
         "copy 3 passed over", "copy 3: the update's file is held: \"d:\\update\\qq\""},
        {"its target refused",
         [&] {
             return std::shared_ptr<void>(
                 std::make_shared<testfiles::Unwritable>(installation + "\\qmx.pif"));
         },
         "copy 4 passed over"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testfiles::RemoveTree(installation);
        InstallProduct(installation);
        for (const char* name : kSet) testfiles::PlaceFile(installation + "\\" + name, "old");
        for (const char* name : kUpdateFiles)
            testfiles::PlaceFile(kUpdateFolder + "\\"s + name, ContentOf(name));
        {
            const std::shared_ptr<void> arranged = c.arrange();
            EXPECT_EQ(Run("/S").exitCode, 2u) << Log();
        }
        for (const char* name : kSet) {
            EXPECT_NE(ReadFile(installation + "\\" + name), ContentOf(name)) << name << ": changed";
            EXPECT_EQ(testfiles::FilesBeside(installation + "\\" + name),
                      std::vector<std::string>())
                << name;
        }
        EXPECT_NE(Log().find(c.told + ": the installation was left as it was"s), std::string::npos)
            << Log();
        EXPECT_NE(Log().find(c.alsoTold), std::string::npos) << Log();
        EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>()) << "no restart offered";
    }
}

// A disk too small for one of B's files: that copy fails (disk full), and the six stay as A
// left them, now and after the restart, where A's set lands whole.
TEST_F(RestartSetTest, DiskTooSmallForOneFileKeepsTheSetAsItWas) {
    const std::string installation = "i:\\sys";
    const SmallDisk disk("i", "1m");
    InstallProduct(installation);
    for (const char* name : kSet) testfiles::PlaceFile(installation + "\\" + name, "old");
    {
        HeldOpen held(installation + "\\qq");
        ASSERT_EQ(Run("/S /D=" + installation).exitCode, 3010u) << Log();
    }
    testfiles::WriteFile(kUpdateFolder + "\\q"s, std::string(2 * kMiB, 'q'));
    EXPECT_EQ(Run("/S /D=" + installation).exitCode, 2u) << Log();
    // ERROR_DISK_FULL, or ERROR_HANDLE_DISK_FULL for a write cut short.
    EXPECT_TRUE(Log().find("\\q\": error 112 ") != std::string::npos ||
                Log().find("\\q\": error 39 ") != std::string::npos)
        << Log();
    EXPECT_EQ(restart::PendingRenames().size(), 12u) << "A's renames only";
    for (const char* name : kSet) EXPECT_EQ(ReadFile(installation + "\\" + name), "old") << name;
    RestartWindows();
    for (const char* name : kSet) {
        EXPECT_EQ(ReadFile(installation + "\\" + name), ContentOf(name)) << name;
        EXPECT_EQ(testfiles::FilesBeside(installation + "\\" + name), std::vector<std::string>())
            << name;
    }
}

// An elevated run in a folder a standard user may change, where that user has put links: what a
// link leads to (another account's file) stays as it was, nothing is written through one, and
// the update is done or refused and told.
class LinksInTheFolder : public FilesInUse {
protected:
    static constexpr const char* kVictim = "e:\\victim\\secret.dll";

    void SetUp() override {
        FilesInUse::SetUp();
        testfiles::PlaceFile(kVictim, "the victim's");
        testfiles::SetMarks(kVictim, FILE_ATTRIBUTE_HIDDEN);
    }

    static void ExpectTheVictimAsItWas() {
        EXPECT_EQ(ReadFile(kVictim), "the victim's");
        EXPECT_EQ(GetFileAttributesA(kVictim) & 0x7, DWORD(FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(testfiles::FilesBeside(kVictim), std::vector<std::string>());
    }
};

// A leftover beside the target that is a link to another account's file: it is neither deleted
// through, nor written through, nor renamed into the installation; it stays, named in the log.
TEST_F(LinksInTheFolder, LeftoverLinkIsLeftAsItIs) {
    const std::string link = kInstallation + "\\hh.updating"s;
    testfiles::MakeFileLink(link, kVictim);
    EXPECT_EQ(Run("/S /D="s + kInstallation).exitCode, 0u) << Log();
    EXPECT_EQ(SetState(), "hh=new+beside h=new qq=new qmx.pif=new q=new reportd.exe=new");
    ExpectTheVictimAsItWas();
    EXPECT_EQ(ReadFile(link), "the victim's") << "the link stays";
    EXPECT_NE(Log().find("copy 1: left as it is, a link or a folder: \""s + link + "\""),
              std::string::npos)
        << Log();
}

// The file a rename waits for is swapped for a link before a second run: the second run writes
// files of its own and never that one.
TEST_F(LinksInTheFolder, PendingFileSwappedForALinkIsNeverWrittenThrough) {
    HeldOpen held(kInstallation + "\\qq"s);
    ASSERT_EQ(Run("/S").exitCode, 3010u) << Log();
    const std::vector<std::string> waiting = testfiles::FilesBeside(kInstallation + "\\hh"s);
    ASSERT_EQ(waiting.size(), 1u);
    ASSERT_TRUE(DeleteFileA(waiting[0].c_str()));
    testfiles::MakeFileLink(waiting[0], kVictim);
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    ExpectTheVictimAsItWas();
    EXPECT_EQ(ReadFile(waiting[0]), "the victim's") << "the link stays";
    EXPECT_EQ(testfiles::FilesBeside(kInstallation + "\\hh"s).size(), 2u) << "one of its own";
}

// A folder of the path that is a link (to a folder that holds a product of its own): the run,
// elevated, writes nothing there and says why.
TEST_F(LinksInTheFolder, LinkOnThePathIsRefusedAndTold) {
    InstallProduct("e:\\elsewhere\\sys");
    testfiles::PlaceFile("e:\\elsewhere\\sys\\hh", "the other product's");
    testfiles::MakeFolderLink("e:\\linked", "e:\\elsewhere");
    EXPECT_EQ(Run("/S /D=e:\\linked\\sys").exitCode, 2u) << Log();
    EXPECT_EQ(ReadFile("e:\\elsewhere\\sys\\hh"), "the other product's");
    for (const char* name : kSet)
        EXPECT_EQ(testfiles::FilesBeside("e:\\elsewhere\\sys\\"s + name),
                  std::vector<std::string>())
            << name;
    EXPECT_NE(Log().find("a junction, symbolic link or mount point stands on the path"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Recorded(), "(none)") << "not one copy into the folder";
}

// Names beside a target planted by whoever may add files and folders there (any user may add
// folders in c:\\): the update is done all the same. A planted folder stays; a planted file is
// a leftover like any other, removed.
TEST_F(LinksInTheFolder, PlantedNamesBesideTheTargetsBlockNothing) {
    for (const std::string& target : {"c:\\mark.ico"s, kInstallation + "\\hh"s}) {
        std::vector<std::string> folders = {target + ".updating"};
        for (char number = '2'; number <= '9'; ++number)
            folders.push_back(target + ".updating" + number);
        for (const std::string& folder : folders) testfiles::MakeFolders(folder);
        const std::string file = target + ".updating-0123456789abcdef";
        testfiles::PlaceFile(file, "planted");
        SCOPED_TRACE(target);
        EXPECT_EQ(Run("/S").exitCode, 0u) << Log();
        EXPECT_EQ(ReadFile(target), ContentOf(target == "c:\\mark.ico" ? "mark.ico" : "hh"));
        for (const std::string& folder : folders)
            EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << folder;
        EXPECT_FALSE(ReadFile(file)) << "a plain file left beside is removed";
    }
}

// The Restart Manager names the programs that hold a file; Wine's answers "not implemented",
// so a stand-in of the tests' own takes its place in the system folder.
class RestartManagerTest : public FilesInUse, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        FilesInUse::SetUp();
        ASSERT_TRUE(
            CopyFileA(testfiles::BuildFile(RESTART_MANAGER).c_str(), SystemDll().c_str(), FALSE));
        SetEnvironmentVariableA("STAND_IN_RESTART_MANAGER", GetParam());
    }
    void TearDown() override {
        SetEnvironmentVariableA("STAND_IN_RESTART_MANAGER", nullptr);
        EXPECT_TRUE(DeleteFileA(SystemDll().c_str()));
        FilesInUse::TearDown();
    }
    static std::string SystemDll() {
        char folder[MAX_PATH] = "";
        GetSystemDirectoryA(folder, MAX_PATH);
        return folder + "\\rstrtmgr.dll"s;
    }
};

TEST_P(RestartManagerTest, NamesTheHolderWhereItCan) {
    HeldOpen held(kInstallation + "\\qq"s);
    EXPECT_EQ(Run("/S").exitCode, 3010u) << Log();
    held.LetGo();
    const bool names = GetParam() == "names"s;
    EXPECT_EQ(Log().find("copy 3: held by Skorel stand-in (process 4242)") != std::string::npos,
              names)
        << Log();
    EXPECT_EQ(SetState(), AllSix("old+beside"));
}

INSTANTIATE_TEST_SUITE_P(StandIns, RestartManagerTest, testing::Values("names", "fails"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.param == "names"s ? "NamesAHolder" : "Fails";
                         });

// The access list set on a file of its own, protected from the folder's: only its owner, this
// test's user, may use it. (Wine keeps no list itself, only what its file mode can say of one:
// this one it can.)
std::vector<char> OwnerOnlyDescriptor() {
    std::vector<char> descriptor(SECURITY_DESCRIPTOR_MIN_LENGTH + 256);
    ACL* list = reinterpret_cast<ACL*>(descriptor.data() + SECURITY_DESCRIPTOR_MIN_LENGTH);
    EXPECT_TRUE(InitializeAcl(list, 256, ACL_REVISION));
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
    CloseHandle(token);
    EXPECT_TRUE(AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS,
                                    reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
    PSECURITY_DESCRIPTOR head = descriptor.data();
    EXPECT_TRUE(InitializeSecurityDescriptor(head, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_TRUE(SetSecurityDescriptorDacl(head, TRUE, list, FALSE));
    EXPECT_TRUE(SetSecurityDescriptorControl(head, SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    return descriptor;
}

// The access list as the system gives it back: its entries' types, flags, masks and
// accounts, and whether it is protected.
std::string AccessListOf(const std::string& path) {
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    if (!GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size))
        return "(unreadable)";
    BOOL present = FALSE, defaulted = FALSE;
    ACL* list = nullptr;
    GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor.data(), &control, &revision);
    std::string text = (control & SE_DACL_PROTECTED) ? "protected" : "inherits";
    for (DWORD index = 0; present && list && index < list->AceCount; ++index) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        GetAce(list, index, reinterpret_cast<void**>(&entry));
        text += " " + std::to_string(entry->Header.AceType) + "/" +
                std::to_string(entry->Header.AceFlags) + "/" + std::to_string(entry->Mask) + "/" +
                std::to_string(GetLengthSid(&entry->SidStart)) + "/" +
                std::to_string(*GetSidSubAuthority(&entry->SidStart,
                                                   *GetSidSubAuthorityCount(&entry->SidStart) - 1));
    }
    return text;
}

// What the old file had stays: its marks, read-only among them, and its access list.
TEST_F(FilesInUse, ReplacedFilesKeepTheirMarksAndAccessList) {
    const std::string hidden = kInstallation + "\\hh"s;
    const std::string guarded = kInstallation + "\\h"s;
    const std::string readOnly = kInstallation + "\\qq"s;
    testfiles::SetMarks(hidden, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    testfiles::SetMarks(readOnly, FILE_ATTRIBUTE_READONLY);
    std::vector<char> descriptor = OwnerOnlyDescriptor();
    ASSERT_TRUE(SetFileSecurityA(guarded.c_str(), DACL_SECURITY_INFORMATION, descriptor.data()));
    const std::string guardedList = AccessListOf(guarded);
    ASSERT_NE(guardedList, AccessListOf(kInstallation + "\\q"s)) << "the list is the file's own";
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 0u) << Log();
    EXPECT_EQ(SetState(), AllSix("new"));
    EXPECT_EQ(GetFileAttributesA(hidden.c_str()) & 0x7,
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesA(readOnly.c_str()) & 0x7, DWORD(FILE_ATTRIBUTE_READONLY))
        << "updated and read-only again";
    EXPECT_EQ(AccessListOf(guarded), guardedList);
}

// What a killed run left beside a target is removed, read-only or not; a folder by such a name
// is left as it is, and the new files go by names of their own.
TEST_F(FilesInUse, LeftoversBesideDoNotBlockTheCopy) {
    testfiles::PlaceFile(kInstallation + "\\hh.updating"s, "left");
    testfiles::SetMarks(kInstallation + "\\hh.updating"s, FILE_ATTRIBUTE_READONLY);
    testfiles::PlaceFile(kInstallation + "\\qq.updating-0123456789abcdef"s, "left");
    testfiles::MakeFolders(kInstallation + "\\h.updating\\inside"s);
    EXPECT_EQ(Run("/S").exitCode, 0u) << Log();
    EXPECT_EQ(SetState(), "hh=new h=new+beside qq=new qmx.pif=new q=new reportd.exe=new");
    EXPECT_EQ(testfiles::FilesBeside(kInstallation + "\\h"s),
              std::vector<std::string>{kInstallation + "\\h.updating"s});
    EXPECT_NE(Log().find("left as it is, a link or a folder"), std::string::npos) << Log();
}

// A folder of 251 characters: hh fits (254), the file beside it would not (263).
TEST_F(FilesInUse, FileBesideBeyondTheLimitDoesNotFailACopyThatFits) {
    std::string folder = "e:";
    while (folder.size() < 251)
        folder += "\\" + std::string(std::min<size_t>(100, 251 - folder.size() - 1), 'l');
    ASSERT_EQ(folder.size(), 251u);
    InstallProduct(folder);
    testfiles::PlaceFile(folder + "\\hh", "old");
    EXPECT_EQ(Run("/S /D=" + folder).exitCode, 0u) << Log();
    EXPECT_EQ(ReadFile(folder + "\\hh"), ContentOf("hh")) << Log();
    // Error 206 is "File name is too long"; the lines' times may hold those digits too.
    EXPECT_EQ(Log().find("error 206"), std::string::npos) << Log();
}

// NUL: no log at all; any other device by its name: the fallback log, which says so.
TEST_F(UnattendedRun, LogToADeviceNameIsNoFile) {
    InstallProduct(kInstallation);
    EXPECT_EQ(Run("/S /LOG=NUL").exitCode, 0u);
    EXPECT_FALSE(ReadFile(TempLog())) << "no log";
    for (const char* device : {"COM1", "lpt2.txt", "c:\\logs\\com1.log", "CON", "aux.log"}) {
        SCOPED_TRACE(device);
        DeleteFileA(TempLog().c_str());
        EXPECT_EQ(Run("/S \"/LOG="s + device + "\"").exitCode, 0u);
        EXPECT_NE(Log().find("written here: a device"), std::string::npos) << Log();
    }
}

}  // namespace
