// A program with the update's files bound into it, as a release is made, started with /S as a
// deployment tool starts it: it copies its own files and nothing else. A file of its folder that
// is missing, cannot be read, or has another size or digest ends it with 7 before anything is
// written or recorded, and the log names the file with the size and digest bound and found.
// The files are held from the start of the run until the copies are done: nobody can swap one.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/DamagedFiles.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Sha256Hex.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/support/UpdateFiles.h"

namespace {

using namespace std::string_literals;
using testfiles::kUpdateFiles;
using testfiles::ReadFile;

const char kUpdateFolder[] = "d:\\update";
const char kProgram[] = "d:\\update\\update.exe";
const char kInstallation[] = "e:\\apps\\sys";
const char kDesktop[] = "f:\\desktop";
const char kToolFolder[] = "g:\\tool";
const char kLog[] = "h:\\update.log";
const char kOldRecord[] = "e:\\old";

std::string SourceOf(size_t step) { return kUpdateFolder + "\\"s + kUpdateFiles[step]; }

std::vector<std::string> Targets() {
    const std::string folder = kInstallation;
    return {folder + "\\hh", folder + "\\h", folder + "\\qq",          folder + "\\qmx.pif",
            "c:\\mark.ico",  folder + "\\q", folder + "\\reportd.exe", kDesktop + "\\skorel.exe"s};
}

std::string OldContentOf(size_t step) { return "old "s + kUpdateFiles[step]; }

std::string Recorded() {
    const auto value =
        testregistry::ReadValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path");
    return value ? std::string(value->data.c_str()) : "(none)";
}

std::string Log() { return ReadFile(kLog).value_or("(no log)"); }

bool LogHas(const std::string& text) { return Log().find(text) != std::string::npos; }

// The files that the folder's listing shows beyond the ones named.
std::vector<std::string> OthersIn(const std::string& folder,
                                  const std::vector<std::string>& named) {
    std::vector<std::string> others;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return others;
    do {
        const std::string name = entry.cFileName;
        bool known = name == "." || name == "..";
        for (const std::string& one : named) known = known || !lstrcmpiA(one.c_str(), name.c_str());
        if (!known) others.push_back(name);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return others;
}

std::string SizeAndDigest(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, sha256 " + Sha256Hex(bytes);
}

// The update's folder as the release made it: the bound program and the files it was made with;
// an installation of the product with an older version of each file, and its record.
class BoundRun : public testing::Test {
protected:
    void SetUp() override {
        testfiles::MakeFolders(kUpdateFolder);
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(BOUND_UPDATE_PROGRAM).c_str(), kProgram, FALSE));
        for (size_t step = 0; step < std::size(kUpdateFiles); ++step) {
            const std::string fixture =
                testfiles::BuildFile(UPDATE_PAYLOAD) + "\\" + kUpdateFiles[step];
            ASSERT_TRUE(CopyFileA(fixture.c_str(), SourceOf(step).c_str(), FALSE)) << fixture;
            bound_.push_back(ReadFile(SourceOf(step)).value_or(""));
            testfiles::PlaceFile(Targets()[step], OldContentOf(step));
        }
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(FAKE_PRODUCT).c_str(),
                              (kInstallation + "\\qmx.exe"s).c_str(), FALSE));
        testfiles::MakeFolders(kToolFolder);
        testprocesses::StartTheSessionsDesktop();
        testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop", REG_SZ,
                               kDesktop + "\0"s);
        testregistry::SetValue(HKEY_CURRENT_CONFIG, testregistry::kInstallation, "path", REG_SZ,
                               kOldRecord + "\0"s);
    }

    static programrun::Result Run(const std::function<void(DWORD)>& whileRunning = nullptr) {
        const programrun::Result run =
            programrun::Run(kProgram, "/S /LOG="s + kLog + " /D=" + kInstallation, kToolFolder,
                            60000, whileRunning);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>()) << "no window of any kind";
        return run;
    }

    void ExpectTheUpdatesFilesCopied() {
        for (size_t step = 0; step < bound_.size(); ++step)
            EXPECT_EQ(ReadFile(Targets()[step]), bound_[step]) << Targets()[step] << "\n" << Log();
        EXPECT_EQ(Recorded(), kInstallation);
    }

    static void ExpectNothingWrittenOrRecorded() {
        std::vector<std::string> installed = {"qmx.exe"};
        for (size_t step = 0; step < std::size(kUpdateFiles); ++step) {
            EXPECT_EQ(ReadFile(Targets()[step]), OldContentOf(step)) << Targets()[step];
            installed.push_back(kUpdateFiles[step]);
        }
        EXPECT_EQ(OthersIn(kInstallation, installed), std::vector<std::string>());
        EXPECT_EQ(OthersIn(kDesktop, {"skorel.exe"}), std::vector<std::string>());
        EXPECT_EQ(testfiles::FilesBeside("c:\\mark.ico"), std::vector<std::string>());
        EXPECT_EQ(Recorded(), kOldRecord);
        EXPECT_FALSE(LogHas("copy ")) << Log();
    }

    std::vector<std::string> bound_;
};

TEST_F(BoundRun, CopiesTheFilesItWasMadeWith) {
    EXPECT_EQ(Run().exitCode, 0u) << Log();
    ExpectTheUpdatesFilesCopied();
    // After the byte-order mark: "update run ...", "program ...", then the kind of build.
    const std::string log = Log();
    const size_t third = log.find('\n', log.find('\n') + 1) + 1;
    EXPECT_EQ(log.substr(third + 13, 12), "bound build:") << log;
    for (size_t step = 0; step < bound_.size(); ++step)
        EXPECT_TRUE(LogHas("update's file \"" + SourceOf(step) +
                           "\": " + SizeAndDigest(bound_[step]) + ": as bound"))
            << kUpdateFiles[step] << "\n"
            << log;
    EXPECT_TRUE(LogHas("update's files checked in ")) << log;
}

class DamagedFolder : public BoundRun, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFolder, EndsWithSevenAndWritesNothing) {
    const DamageCase& c = GetParam();
    const std::string source = SourceOf(c.step);
    const std::string found = Damaged(c, source, bound_[c.step]);
    std::unique_ptr<HeldOpen> held;
    if (c.damage == Damage::HeldByAnotherProgram) held = std::make_unique<HeldOpen>(source);

    EXPECT_EQ(Run().exitCode, 7u) << Log();

    held.reset();
    ExpectNothingWrittenOrRecorded();
    const std::string named = "update's file \"" + source + "\": ";
    const std::string bound = "bound " + SizeAndDigest(bound_[c.step]);
    const bool opened = c.damage == Damage::ChangedByAByte || c.damage == Damage::CutShort;
    const std::string expected =
        named + "NOT AS BOUND: " + bound + "; found " +
        (opened                        ? SizeAndDigest(found)
         : c.damage == Damage::Missing ? "none: it cannot be opened, error 2 "
                                       : "none: it cannot be opened, error 32 ");
    EXPECT_TRUE(LogHas(expected)) << expected << "\n" << Log();
    EXPECT_TRUE(
        LogHas("the update's folder is incomplete or was changed: nothing written, "
               "nothing recorded; get the update again"))
        << Log();
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFolder, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

// Once the run holds the files, another program cannot change, swap or remove any of them,
// however it tries, until the copies are done: the installation gets the files checked.
TEST_F(BoundRun, FileSwappedAfterTheCheckBeganIsNotTakenAndTheSwapFails) {
    testfiles::PlaceFile("g:\\other\\qq", "another qq");
    std::vector<DWORD> errors;
    {
        // The installation's qq is held: the run tries it again for five seconds, its sources
        // held all the while.
        HeldOpen target(Targets()[2], FILE_SHARE_READ | FILE_SHARE_WRITE);
        const programrun::Result run = Run([&](DWORD) {
            for (DWORD waited = 0; waited < 30000 && !LogHas("copy 3: retry"); waited += 10)
                Sleep(10);
            ASSERT_TRUE(LogHas("copy 3: retry")) << Log();
            const std::string qq = SourceOf(2);
            auto failed = [&](BOOL done) { errors.push_back(done ? 0 : GetLastError()); };
            failed(MoveFileExA(qq.c_str(), "d:\\update\\qq.old", 0));
            failed(MoveFileExA("g:\\other\\qq", qq.c_str(), MOVEFILE_REPLACE_EXISTING));
            failed(CopyFileA("g:\\other\\qq", qq.c_str(), FALSE));
            failed(DeleteFileA(qq.c_str()));
            const HANDLE writer =
                CreateFileA(qq.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
            failed(writer != INVALID_HANDLE_VALUE);
            if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
            target.LetGo();
        });
        EXPECT_EQ(run.exitCode, 0u) << Log();
    }
    ASSERT_EQ(errors.size(), 5u);
    for (size_t attempt = 0; attempt < errors.size(); ++attempt)
        EXPECT_NE(errors[attempt], 0u)
            << "rename, replace, copy over, delete, open for writing: " << attempt << " succeeded";
    EXPECT_EQ(errors[0], DWORD(ERROR_SHARING_VIOLATION)) << "held, not refused for want of a right";
    ExpectTheUpdatesFilesCopied();
    EXPECT_EQ(ReadFile(SourceOf(2)), bound_[2]);
}

}  // namespace
