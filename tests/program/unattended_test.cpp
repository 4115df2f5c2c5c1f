// The unattended run as a deployment tool makes it: the real update.exe started as a process
// with /S, from a folder of the tool's own, its exit code read from the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/UpdateFiles.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"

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
        StartTheSessionsDesktop();
        SetDesktop();
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
        // The fresh drives have no temporary folder; a user's has one.
        testfiles::MakeFolders(TempFolder().substr(0, TempFolder().size() - 1));
        DeleteFileA(TempLog().c_str());
        ASSERT_FALSE(ReadFile(TempLog()));
    }

    // Looking for windows starts the session's desktop process, which writes the system's own
    // desktop folder into the entry the update reads: it is let do so before the test sets it.
    static void StartTheSessionsDesktop() {
        if (!testprocesses::Named("explorer.exe").empty()) return;
        testregistry::DeleteValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop");
        GetDesktopWindow();
        for (DWORD waited = 0; waited < 10000; waited += 20, Sleep(20))
            if (testregistry::ReadValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop"))
                return;
        ADD_FAILURE() << "the desktop process did not write the desktop folder";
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
        programrun::Result run =
            programrun::Run(kProgram, arguments, kToolFolder, 60000, whileRunning);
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

    static bool WaitUntilLogHas(const std::string& text) {
        for (DWORD waited = 0; waited < 5000; waited += 10, Sleep(10))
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
}

TEST_F(UnattendedRun, NoInstallationEndsWithOneAndChangesNothing) {
    const programrun::Result run = Run("/s");
    EXPECT_EQ(run.exitCode, 1u) << Log();
    for (const std::string& target : TargetsFor("c:")) EXPECT_FALSE(ReadFile(target)) << target;
    EXPECT_EQ(Recorded(), "(none)");
    EXPECT_NE(Log().find("nothing changed"), std::string::npos) << Log();
}

TEST_F(UnattendedRun, HeldTargetIsPassedOverAndEndsWithTwo) {
    InstallProduct(kInstallation);
    testfiles::PlaceFile(kInstallation + "\\q"s, "held");
    HeldOpen held(kInstallation + "\\q"s);
    const DWORD start = GetTickCount();
    const programrun::Result run = Run("/S");
    EXPECT_EQ(run.exitCode, 2u) << Log();
    EXPECT_GE(GetTickCount() - start, 5000u) << "tried again for five seconds";
    held.LetGo();
    EXPECT_EQ(ReadFile(kInstallation + "\\q"s), "held");
    ExpectCopied(TargetsFor(kInstallation), 5);
    EXPECT_EQ(Recorded(), kInstallation);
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
    for (const char* arguments : {"/S /X", "/X /S", "/S /LOG=", "/S /D=", "/S /D=\"\"", "/S x"}) {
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
        testfiles::MakeFolders(folder);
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

}  // namespace
