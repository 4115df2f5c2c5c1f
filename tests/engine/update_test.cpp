#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/CopyPlan.h"
#include "engine/InstallPath.h"
#include "engine/boundary/MachineWideSteps.h"
#include "engine/RunLog.h"
#include "engine/Unattended.h"
#include "engine/InstallationRecord.h"
#include "engine/Update.h"
#include "engine/UpdateTexts.h"
#include "platform/Registry.h"
#include "platform/RegistryApi.h"
#include "tests/support/UpdateFiles.h"
#include "tests/support/HeldOpen.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"

using testfiles::PlaceFile;
using testfiles::ReadFile;
using testregistry::kInstallation;
using testregistry::kShellFolders;

namespace {

using namespace std::string_literals;

const char kUpdateFolder[] = "g:\\update";
const char kDesktop[] = "e:\\desktop";
using testfiles::kUpdateFiles;

std::string ContentOf(const std::string& name) { return "update's " + name; }

// Stands in for the windows: records what the update asks of them, in order.
class RecordingInteraction : public UpdateInteraction {
public:
    std::vector<std::string> calls;
    std::string typedFolder;
    int confirmResult = 1;
    std::function<void(const std::string&)> onStatus;  // runs as each status text is shown
    std::string endingFrom;  // the call from which on the program is ending; empty: never
    // Answers each failed copy; Skip when not set.
    std::function<CopyAnswer(const CopyFailure&)> onCopyFailed;
    int launchCode = 0;  // what the failed launch returned
    int looks = 0;
    std::function<void()> onLook;  // runs at each look at the queue
    // What the update gave to run as the session ends; empty when it gave none or took it back.
    platform::FunctionRef<void()> sessionEnd;

    void SetStatusText(const std::string& text) override {
        Record("status " + text);
        if (onStatus) onStatus(text);
    }
    void ShowStatus() override { Record("show"); }
    void CloseStatus() override { Record("close"); }
    void AskForFolder() override {
        Record("ask");
        InstallPath = typedFolder;
    }
    void ReportNoFolderGiven() override { Record("no folder"); }
    void ReportNoProductIn(const std::string& folder) override {
        Record("no product in " + folder);
    }
    void ReportDevicePath(const std::string& folder) override { Record("device path " + folder); }
    void ReportRestartPending() override { Record("restart pending"); }
    int ConfirmLaunch() override {
        Record("confirm");
        return confirmResult;
    }
    bool Ending() override { return ending_; }
    void WhenSessionEnds(platform::FunctionRef<void()> stop) override { sessionEnd = stop; }
    // What the windows do as the session ends.
    void EndTheSession() {
        ending_ = true;
        if (sessionEnd) sessionEnd();
    }
    HWND MainWindow() override {
        Record("owner");
        return nullptr;
    }

    CopyAnswer CopyFailed(const CopyFailure& failure) override {
        calls.push_back("copy failed " + failure.source + " to " + failure.target + ": " +
                        std::to_string(failure.error));
        return onCopyFailed ? onCopyFailed(failure) : CopyAnswer::Skip;
    }
    void LaunchFailed(const std::string& program, int code) override {
        calls.push_back("launch failed " + program);
        launchCode = code;
    }
    void LookAtQueue() override {
        ++looks;
        if (onLook) onLook();
    }

private:
    void Record(const std::string& call) {
        calls.push_back(call);
        if (call == endingFrom) ending_ = true;
    }
    bool ending_ = false;
};

const char kLogFile[] = "h:\\update.log";

std::vector<std::string> StatusCalls(std::initializer_list<const char*> texts) {
    std::vector<std::string> calls;
    for (const char* text : texts) calls.push_back("status "s + text);
    return calls;
}

const std::vector<std::string> kCopyStatusCalls =
    StatusCalls({kCopyingSystemFile1, kCopyingSystemFile2, kCopyingSystemFile3, kCopyingSystemFile4,
                 kCopyingSystemFile5, kCopyingSystemFile6, kCopyingReportServer, kCopyingLauncher});

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Where the eight files of an update land for an installation folder.
std::vector<std::string> TargetsFor(const std::string& folder, const std::string& desktop) {
    return {folder + "\\hh", folder + "\\h", folder + "\\qq",          folder + "\\qmx.pif",
            "c:\\mark.ico",  folder + "\\q", folder + "\\reportd.exe", desktop + "\\skorel.exe"};
}

void SetDesktop(DWORD type, const std::string& data) {
    testregistry::SetValue(HKEY_CURRENT_USER, kShellFolders, "desktop", type, data);
}

class RunUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        for (const char* name : kUpdateFiles)
            PlaceFile(kUpdateFolder + "\\"s + name, ContentOf(name));
        ASSERT_TRUE(SetCurrentDirectoryA(kUpdateFolder));
        testfiles::MakeFolders(kDesktop);
        SetDesktop(REG_SZ, kDesktop + "\0"s);
        testregistry::DeleteValue(HKEY_CURRENT_CONFIG, kInstallation, "path");
        InstallPath = "left from before";
        RunLogPath = kLogFile;
    }

    void TearDown() override {
        SetCurrentDirectoryA("c:\\");
        CoUninitialize();
    }

    static void InstallProduct(const std::string& folder) {
        testfiles::MakeFolders(folder);
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(FAKE_PRODUCT).c_str(),
                              (folder + "\\qmx.exe").c_str(), FALSE));
    }

    static std::optional<std::string> RecordedPath() {
        const auto value = testregistry::ReadValue(HKEY_CURRENT_CONFIG, kInstallation, "path");
        if (!value) return std::nullopt;
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
        return value->data;
    }

    // What the product recorded of its start: command line and working folder.
    static std::optional<std::string> Launch(const std::string& folder) {
        return testfiles::WaitForFile(folder + "\\launch.txt");
    }

    // The log's lines without their time of day; a BOM is expected before the first.
    static std::vector<std::string> LogLines() {
        const std::optional<std::string> log = ReadFile(kLogFile);
        if (!log) return {};
        EXPECT_EQ(log->substr(0, 3), "\xef\xbb\xbf") << "UTF-8 with a byte-order mark";
        std::vector<std::string> lines;
        const std::regex time("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)\r$");
        size_t start = 3;
        for (size_t end; (end = log->find('\n', start)) != std::string::npos; start = end + 1) {
            std::smatch match;
            const std::string line = log->substr(start, end - start);
            EXPECT_TRUE(std::regex_match(line, match, time)) << line;
            lines.push_back(match.size() > 1 ? match[1].str() : line);
        }
        EXPECT_EQ(start, log->size()) << "every line ends";
        return lines;
    }

    static void ExpectCopied(const std::vector<std::string>& targets) {
        for (size_t step = 0; step < targets.size(); ++step)
            EXPECT_EQ(ReadFile(targets[step]), ContentOf(kUpdateFiles[step])) << targets[step];
    }

    RecordingInteraction ui;
};

TEST_F(RunUpdateTest, TypicalRunCopiesRecordsAndStartsTheProduct) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("c:\\apps\\readme.txt");

    RunUpdate(ui);

    EXPECT_EQ(ui.calls, Join({StatusCalls({kLocateText}),
                              {"show"},
                              kCopyStatusCalls,
                              {"close", "confirm", "owner"}}));
    EXPECT_EQ(InstallPath, "d:\\apps\\sys");
    ExpectCopied(TargetsFor("d:\\apps\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\apps\\sys\0"s);
    EXPECT_EQ(Launch("d:\\apps\\sys"), "\"d:\\apps\\sys\\qmx.exe\"  -w 30 -k 10\nd:\\apps\\sys\n");
}

// The exclusion is held while an update runs, and only then: a run that finds it held changes
// nothing and writes no log, and once it is let go the next run goes ahead.
TEST_F(RunUpdateTest, RunWhileAnotherRunsChangesNothingAndWritesNoLog) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile(kLogFile, "the other run's log");
    const HANDLE other = CreateMutexA(nullptr, FALSE, kRunningMutexName);
    ASSERT_TRUE(other);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "left by another run";

    EXPECT_EQ(RunUpdate(ui).end, UpdateEnd::AlreadyRunning);
    EXPECT_EQ(ReadFile(kLogFile), "the other run's log");
    EXPECT_FALSE(ReadFile("d:\\apps\\sys\\hh"));
    CloseHandle(other);

    EXPECT_EQ(RunUpdate(ui).end, UpdateEnd::Done);
    EXPECT_EQ(ReadFile("d:\\apps\\sys\\hh"), ContentOf("hh"));
    const HANDLE after = CreateMutexA(nullptr, FALSE, kRunningMutexName);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "let go at its end";
    CloseHandle(after);
}

TEST_F(RunUpdateTest, EachStatusTextIsShownBeforeItsStep) {
    InstallProduct("d:\\apps\\sys");
    const std::vector<std::string> targets = TargetsFor("d:\\apps\\sys", kDesktop);
    std::vector<std::string> seen;
    ui.onStatus = [&](const std::string&) {
        std::string present;
        for (const std::string& target : targets)
            present += ReadFile(target) ? '+' : testfiles::FileBeside(target) ? 'b' : '-';
        present += RecordedPath() ? " recorded" : "";
        seen.push_back(present);
    };

    RunUpdate(ui);

    // Each installation file is written beside its target (b) in its own step; the six take
    // their names together once the last is written. The icon is replaced in its step.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"--------", "--------", "b-------", "bb------", "bbb-----",
                                        "bbbb----", "bbbb+---", "bbbb+b--", "+++++++-"}));
}

TEST_F(RunUpdateTest, InstallationInADriveRootStartsInThatRoot) {
    // The update runs from a folder of the same drive: "c:" alone would name that folder.
    for (const char* name : kUpdateFiles) PlaceFile("c:\\upd\\"s + name, ContentOf(name));
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\upd"));
    InstallProduct("c:");

    RunUpdate(ui);

    EXPECT_EQ(InstallPath, "c:");
    ExpectCopied(TargetsFor("c:", kDesktop));
    EXPECT_EQ(RecordedPath(), "c:\0"s);
    const auto launch = Launch("c:");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->substr(0, launch->find('\n')), "\"c:\\qmx.exe\"  -w 30 -k 10");
    EXPECT_STRCASEEQ(launch->substr(launch->find('\n') + 1).c_str(), "c:\\\n");
}

TEST_F(RunUpdateTest, TypedFolderIsTakenUncheckedWhenNoDriveHoldsTheProduct) {
    // Hidden from the search, so the user has to type it.
    InstallProduct("f:\\hidden\\sys");
    testfiles::SetMarks("f:\\hidden", FILE_ATTRIBUTE_HIDDEN);
    ui.typedFolder = "f:\\hidden\\sys";

    RunUpdate(ui);

    EXPECT_EQ(ui.calls, Join({StatusCalls({kLocateText}),
                              {"show", "ask"},
                              kCopyStatusCalls,
                              {"close", "confirm", "owner"}}));
    ExpectCopied(TargetsFor("f:\\hidden\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "f:\\hidden\\sys\0"s);
    EXPECT_EQ(Launch("f:\\hidden\\sys"),
              "\"f:\\hidden\\sys\\qmx.exe\"  -w 30 -k 10\nf:\\hidden\\sys\n");
}

TEST_F(RunUpdateTest, TypedTrailingBackslashDoublesInEveryPath) {
    InstallProduct("f:\\typed");
    testfiles::SetMarks("f:\\typed", FILE_ATTRIBUTE_SYSTEM);
    ui.typedFolder = "f:\\typed\\";

    RunUpdate(ui);

    ExpectCopied(TargetsFor("f:\\typed", kDesktop));
    EXPECT_EQ(RecordedPath(), "f:\\typed\\\0"s);
    const auto launch = Launch("f:\\typed");
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->substr(0, launch->find('\n')), "\"f:\\typed\\\\qmx.exe\"  -w 30 -k 10");
}

// No target is built from an empty folder: the launcher would land in the current drive's
// root. Retry reads the desktop folder again.
TEST_F(RunUpdateTest, MissingDesktopValueIsToldAndNothingGoesIntoTheDriveRoot) {
    InstallProduct("d:\\sys");
    for (const char* value : {"", "absent"}) {
        SCOPED_TRACE(value);
        if (*value)
            testregistry::DeleteValue(HKEY_CURRENT_USER, kShellFolders, "desktop");
        else
            SetDesktop(REG_SZ, "\0"s);
        ui.calls.clear();
        int failures = 0;
        ui.onCopyFailed = [&](const CopyFailure& failure) {
            EXPECT_EQ(failure.error, kDesktopFolderUnknown);
            if (++failures == 2) SetDesktop(REG_SZ, kDesktop + "\0"s);
            return CopyAnswer::Retry;
        };

        RunUpdate(ui);

        const std::string failed =
            "copy failed skorel.exe to skorel.exe: " + std::to_string(kDesktopFolderUnknown);
        EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), failed), 2)
            << testing::PrintToString(ui.calls);
        EXPECT_FALSE(ReadFile("g:\\skorel.exe")) << "not in the current drive's root";
        EXPECT_FALSE(ReadFile("c:\\skorel.exe"));
        ExpectCopied(TargetsFor("d:\\sys", kDesktop));
        ASSERT_TRUE(DeleteFileA((kDesktop + "\\skorel.exe"s).c_str()));
    }
}

TEST_F(RunUpdateTest, SkippedLauncherWithoutDesktopIsPassedOver) {
    InstallProduct("d:\\sys");
    testregistry::DeleteValue(HKEY_CURRENT_USER, kShellFolders, "desktop");

    const UpdateResult result = RunUpdate(ui);

    EXPECT_EQ(result.copiesPassedOver, 1);
    EXPECT_EQ(RecordedPath(), "d:\\sys\0"s);
    EXPECT_FALSE(ReadFile("g:\\skorel.exe"));
}

// A folder given on the command line that holds no product is most likely a mistake: a typo, or
// options taken into it.
TEST_F(RunUpdateTest, FolderGivenWithoutTheProductChangesNothingAndSaysSo) {
    testregistry::SetValue(HKEY_CURRENT_CONFIG, kInstallation, "path", REG_SZ, "d:\\sys\0"s);
    InstallProduct("d:\\sys");
    UpdateRequest request;
    request.folder = "d:\\sys /S";

    const UpdateResult result = RunUpdate(ui, request);

    EXPECT_EQ(result.end, UpdateEnd::NoInstallation);
    EXPECT_EQ(ui.calls, Join({StatusCalls({kCopyingSystemFile1}),
                              {"show", "close", "no product in d:\\sys /S"}}));
    for (const std::string& target : TargetsFor("d:\\sys /S", kDesktop))
        EXPECT_FALSE(ReadFile(target)) << target;
    EXPECT_FALSE(ReadFile("d:\\sys\\hh"));
    EXPECT_EQ(RecordedPath(), "d:\\sys\0"s);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "no qmx.exe in the folder given: nothing changed");
}

TEST_F(RunUpdateTest, CancelKeepsCopiesAndRecordButStartsNothing) {
    InstallProduct("d:\\sys");
    ui.confirmResult = 2;

    RunUpdate(ui);

    EXPECT_EQ(ui.calls.back(), "confirm");
    ExpectCopied(TargetsFor("d:\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\sys\0"s);
    EXPECT_EQ(testfiles::WaitForFile("d:\\sys\\launch.txt", 2000), std::nullopt);
}

TEST_F(RunUpdateTest, SecondRunSearchesAgain) {
    InstallProduct("e:\\first");
    RunUpdate(ui);
    ASSERT_TRUE(Launch("e:\\first"));

    // The product's stand-in records its start just before it ends; until it has ended, its
    // program file is in use.
    ASSERT_TRUE(testprocesses::WaitForNoneNamed("qmx.exe"));
    ASSERT_TRUE(DeleteFileA("e:\\first\\qmx.exe"));
    InstallProduct("d:\\second");
    ui.calls.clear();
    RunUpdate(ui);

    EXPECT_EQ(ui.calls.front(), "status "s + kLocateText);
    EXPECT_EQ(InstallPath, "d:\\second");
    ExpectCopied(TargetsFor("d:\\second", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\second\0"s);
    EXPECT_TRUE(Launch("d:\\second"));
}

TEST_F(RunUpdateTest, FailedCopiesAreToldThenSkipped) {
    InstallProduct("d:\\sys");
    DeleteFileA("g:\\update\\qq");         // source missing
    testfiles::MakeFolders("d:\\sys\\q");  // a folder where the file goes
    PlaceFile("d:\\sys\\hh", "older");     // target replaced

    RunUpdate(ui);

    EXPECT_EQ(ui.calls,
              Join({StatusCalls({kLocateText}),
                    {"show"},
                    StatusCalls({kCopyingSystemFile1, kCopyingSystemFile2, kCopyingSystemFile3}),
                    {"copy failed qq to d:\\sys\\qq: 2"},
                    StatusCalls({kCopyingSystemFile4, kCopyingSystemFile5, kCopyingSystemFile6}),
                    {"copy failed q to d:\\sys\\q: " + std::to_string(kFolderInTheWay)},
                    StatusCalls({kCopyingReportServer, kCopyingLauncher}),
                    {"close", "confirm", "owner"}}));
    EXPECT_EQ(ReadFile("d:\\sys\\hh"), ContentOf("hh"));
    EXPECT_EQ(ReadFile("d:\\sys\\qq"), std::nullopt);
    EXPECT_TRUE(GetFileAttributesA("d:\\sys\\q") & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(ReadFile("d:\\sys\\reportd.exe"), ContentOf("reportd.exe"));
    EXPECT_TRUE(Launch("d:\\sys"));
}

TEST_F(RunUpdateTest, RetryRunsTheSameCopyAgainUntilItSucceeds) {
    InstallProduct("d:\\sys");
    PlaceFile("d:\\sys\\qq", "older");
    HeldOpen held("d:\\sys\\qq");
    int failures = 0;
    ui.onCopyFailed = [&](const CopyFailure&) {
        if (++failures == 2) held.LetGo();
        return CopyAnswer::Retry;
    };

    RunUpdate(ui);

    const std::string failed = "copy failed qq to d:\\sys\\qq: 32";  // a sharing violation
    EXPECT_EQ(ui.calls,
              Join({StatusCalls({kLocateText}),
                    {"show"},
                    StatusCalls({kCopyingSystemFile1, kCopyingSystemFile2, kCopyingSystemFile3}),
                    {failed, failed},
                    StatusCalls({kCopyingSystemFile4, kCopyingSystemFile5, kCopyingSystemFile6,
                                 kCopyingReportServer, kCopyingLauncher}),
                    {"close", "confirm", "owner"}}));
    ExpectCopied(TargetsFor("d:\\sys", kDesktop));
}

// A device path names no folder of files: a copy there would write the device in place.
TEST_F(RunUpdateTest, TypedDevicePathIsToldAndChangesNothing) {
    for (const char* typed : {"\\\\.\\pipe", "\\\\?\\f:\\typed"}) {
        SCOPED_TRACE(typed);
        ui.calls.clear();
        ui.typedFolder = typed;
        const UpdateResult result = RunUpdate(ui);
        EXPECT_EQ(result.end, UpdateEnd::NoFolderGiven);
        EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "device path "s + typed),
                  ui.calls.end());
        EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(),
                                [](const std::string& call) { return call.find("copy") == 0; }),
                  0);
        EXPECT_EQ(ReadFile("c:\\mark.ico"), std::nullopt);
        EXPECT_EQ(RecordedPath(), std::nullopt);
    }
}

TEST_F(RunUpdateTest, TypedFolderThatDoesNotExistIsToldAtEachCopyAndAtTheLaunch) {
    ui.typedFolder = "f:\\nowhere";

    RunUpdate(ui);

    std::vector<std::string> failed;
    for (const char* name : {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"})
        failed.push_back("copy failed "s + name + " to f:\\nowhere\\" + name + ": 3");
    EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(),
                            [](const std::string& call) { return call.find("copy failed") == 0; }),
              6);
    for (const std::string& call : failed)
        EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), call), ui.calls.end()) << call;
    EXPECT_EQ(ReadFile("c:\\mark.ico"), ContentOf("mark.ico"));
    EXPECT_EQ(ReadFile("e:\\desktop\\skorel.exe"), ContentOf("skorel.exe"));
    EXPECT_EQ(RecordedPath(), std::nullopt) << "no installation copy done, no record";
    const std::vector<std::string> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "every copy into the installation folder failed: the record is left as "
                        "it was"),
              lines.end())
        << testing::PrintToString(lines);
    EXPECT_EQ(ui.calls.back(), "launch failed f:\\nowhere\\qmx.exe");
    EXPECT_GE(ui.launchCode, 0);
    EXPECT_LE(ui.launchCode, 32);
}

// A folder entry left empty or blank ends the update before anything is changed.
class BlankEntryTest : public RunUpdateTest, public testing::WithParamInterface<const char*> {};

TEST_P(BlankEntryTest, ChangesNothingAndSaysSo) {
    testregistry::SetValue(HKEY_CURRENT_CONFIG, kInstallation, "path", REG_SZ, "d:\\old\\place\0"s);
    // Would be started from the current drive's root if the update went on.
    InstallProduct("g:");
    ASSERT_TRUE(MoveFileA("g:\\qmx.exe", "g:\\qmx.bin"));
    ui.typedFolder = GetParam();
    ui.onStatus = [](const std::string& text) {
        if (text == kCopyingSystemFile1) MoveFileA("g:\\qmx.bin", "g:\\qmx.exe");
    };

    RunUpdate(ui);

    EXPECT_EQ(ui.calls, Join({StatusCalls({kLocateText}), {"show", "ask", "close", "no folder"}}));
    for (const std::string& target : TargetsFor("g:", kDesktop))
        EXPECT_EQ(ReadFile(target), std::nullopt) << target;
    EXPECT_EQ(RecordedPath(), "d:\\old\\place\0"s);
    EXPECT_EQ(testfiles::WaitForFile("g:\\launch.txt", 1000), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Entries, BlankEntryTest, testing::Values("", " ", "   "),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "Blanks" + std::to_string(std::string(info.param).size());
                         });

TEST_F(RunUpdateTest, FolderWithBlanksAroundIsTakenAsItStands) {
    InstallProduct("f:\\hidden\\sys");
    testfiles::SetMarks("f:\\hidden", FILE_ATTRIBUTE_HIDDEN);
    ui.typedFolder = " f:\\hidden\\sys";

    RunUpdate(ui);

    EXPECT_EQ(RecordedPath(), std::nullopt) << "no copy went into the folder: no record";
    EXPECT_EQ(ui.calls.back(), "launch failed  f:\\hidden\\sys\\qmx.exe");
}

// The program ending while the update runs stops the update before its next step.
struct EndingCase {
    const char* name;
    std::string endingFrom;  // the call after which the program is ending
    const char* typed;       // into the folder entry
    int stepsCopied;
    const char* installPathAfter;
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

const char kTypedFolder[] = "f:\\hidden\\sys";

const EndingCase kEndingCases[] = {
    // e: holds a walk without end: the search ends only when it stops as it is told.
    {"DuringTheSearch", "show", "", 0, ""},
    // The entry closes with the program, empty: that is no answer to report.
    {"DuringFolderEntry", "ask", "", 0, ""},
    {"BeforeStep1", "status "s + kCopyingSystemFile1, kTypedFolder, 0, kTypedFolder},
    // The installation's files take their names together after the last of them is written: a
    // run stopped before that leaves them all old.
    {"BeforeStep3", "status "s + kCopyingSystemFile3, kTypedFolder, 0, kTypedFolder},
    {"BeforeStep5", "status "s + kCopyingSystemFile5, kTypedFolder, 0, kTypedFolder},
    {"BeforeStep8", "status "s + kCopyingLauncher, kTypedFolder, 7, kTypedFolder},
    {"InTheCompletionDialog", "confirm", kTypedFolder, 8, kTypedFolder},
};

class RunUpdateEndingTest : public RunUpdateTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(RunUpdateEndingTest, StopsBeforeTheNextStep) {
    const EndingCase& c = GetParam();
    testregistry::SetValue(HKEY_CURRENT_CONFIG, kInstallation, "path", REG_SZ, "d:\\old\\place\0"s);
    InstallProduct(kTypedFolder);
    testfiles::SetMarks("f:\\hidden", FILE_ATTRIBUTE_HIDDEN);
    if (c.endingFrom == "show") testfiles::MakeEndlessWalk("e:\\walk");
    ui.typedFolder = c.typed;
    ui.endingFrom = c.endingFrom;

    RunUpdate(ui);

    // The status window closes; nothing else is asked of the windows.
    ASSERT_GE(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls.back(), "close");
    EXPECT_EQ(ui.calls[ui.calls.size() - 2], c.endingFrom) << testing::PrintToString(ui.calls);
    EXPECT_EQ(InstallPath, c.installPathAfter);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("the program is ending: .+")))
        << lines.back();
    const std::vector<std::string> targets = TargetsFor(kTypedFolder, kDesktop);
    for (int step = 0; step < 8; ++step)
        EXPECT_EQ(ReadFile(targets[step]).has_value(), step < c.stepsCopied) << targets[step];
    EXPECT_EQ(RecordedPath(), c.stepsCopied == 8 ? kTypedFolder + "\0"s : "d:\\old\\place\0"s);
    EXPECT_EQ(testfiles::WaitForFile(kTypedFolder + "\\launch.txt"s, 1000), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(ProgramEnding, RunUpdateEndingTest, testing::ValuesIn(kEndingCases),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RunUpdateTest, LooksAtTheQueueWhileSearchingAndCopying) {
    InstallProduct("d:\\sys");
    std::vector<int> looksAtStatus;
    ui.onStatus = [&](const std::string&) { looksAtStatus.push_back(ui.looks); };

    RunUpdate(ui);

    // Each of the nine steps (the search, eight copies) looks at least once while it runs.
    ASSERT_EQ(looksAtStatus.size(), 9u);
    for (size_t step = 1; step < looksAtStatus.size(); ++step)
        EXPECT_GT(looksAtStatus[step], looksAtStatus[step - 1]) << "step " << step;
    EXPECT_GT(ui.looks, looksAtStatus.back());
}

// Patterns for the log's lines, in order.
void ExpectLogMatches(const std::vector<std::string>& lines,
                      const std::vector<std::string>& patterns) {
    ASSERT_EQ(lines.size(), patterns.size()) << testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
            << "line " << i + 1 << ": " << lines[i] << "\n  expected: " << patterns[i];
}

const char kLogStart[] = "update run \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
const char kProgramLine[] = "program \".*\\\\engine_tests\\.exe\"";
// A program without the update's files bound into it, as the test program is.
const char kUnboundLine[] =
    "unbound build: no files are bound into this program, the update's files are copied as they "
    "are, unchecked";
const char kProgramFolderLine[] = "program folder \".*\\\\tests\"";
const char kCurrentFolderLine[] = "current folder \"g:\\\\update\"";

TEST_F(RunUpdateTest, LogTellsEachStepOfATypicalRun) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("c:\\apps\\readme.txt");
    PlaceFile(kLogFile, "the last run's log");

    RunUpdate(ui);

    ExpectLogMatches(
        LogLines(),
        {kLogStart,
         kProgramLine,
         kUnboundLine,
         kProgramFolderLine,
         kCurrentFolderLine,
         "searched c: in \\d+ ms, 2 folders walked",  // c: and c:\\apps; c:\\windows is hidden
         "searched d: in \\d+ ms, 2 folders walked, found \"d:\\\\apps\\\\sys\"",
         "installation found \"d:\\\\apps\\\\sys\"",
         "copy 1 \"hh\" to \"d:\\\\apps\\\\sys\\\\hh\": ok",
         "copy 2 \"h\" to \"d:\\\\apps\\\\sys\\\\h\": ok",
         "copy 3 \"qq\" to \"d:\\\\apps\\\\sys\\\\qq\": ok",
         "copy 4 \"qmx.pif\" to \"d:\\\\apps\\\\sys\\\\qmx.pif\": ok",
         "copy 5 \"mark.ico\" to \"c:\\\\mark.ico\": ok",
         "copy 6 \"q\" to \"d:\\\\apps\\\\sys\\\\q\": ok",
         "copy 7 \"reportd.exe\" to \"d:\\\\apps\\\\sys\\\\reportd.exe\": ok",
         "the installation's files take their names: 6 renames",
         "the installation's files took their names",
         "desktop folder \"e:\\\\desktop\"",
         "copy 8 \"skorel.exe\" to \"e:\\\\desktop\\\\skorel.exe\": ok",
         "recorded \"d:\\\\apps\\\\sys\"",
         "completion dialog: ok",
         "launch \"d:\\\\apps\\\\sys\\\\qmx.exe\" with \" -w 30 -k 10\" in "
         "\"d:\\\\apps\\\\sys\": started"});
}

TEST_F(RunUpdateTest, LogTellsAFailedCopyAndTheAnswers) {
    ui.typedFolder = "f:\\sys";
    testfiles::MakeFolders("f:\\sys");
    PlaceFile("f:\\sys\\qq", "older");
    HeldOpen held("f:\\sys\\qq");
    ui.onCopyFailed = [&, answers = 0](const CopyFailure&) mutable {
        return ++answers == 1 ? CopyAnswer::Retry : CopyAnswer::Skip;
    };
    ui.confirmResult = 2;

    RunUpdate(ui);

    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 5u + 24u);
    for (int drive = 0; drive < 24; ++drive)
        EXPECT_TRUE(std::regex_match(lines[5 + drive],
                                     std::regex("searched [c-z]: in \\d+ ms, \\d+ folders walked")))
            << lines[5 + drive];
    const std::vector<std::string> rest(lines.begin() + 29, lines.end());
    const std::string failed =
        "copy 3 \"qq\" to \"f:\\\\sys\\\\qq\": error 32 [^ ].*";  // the system's own text follows
    ExpectLogMatches(
        rest, {"no drive holds the product: asking for the folder", "folder typed \"f:\\\\sys\"",
               "copy 1 .*: ok", "copy 2 .*: ok", failed, "copy 3: retry", failed, "copy 3: skip",
               "copy 4 .*: ok", "copy 5 .*: ok", "copy 6 .*: ok", "copy 7 .*: ok",
               "the installation's files take their names: 5 renames",
               "the installation's files took their names", "desktop folder .*", "copy 8 .*: ok",
               "recorded \"f:\\\\sys\"", "completion dialog: cancel"});
    held.LetGo();
    EXPECT_EQ(ReadFile("f:\\sys\\qq"), "older");
}

// The paths come from the system in its code page, whatever the program's own texts are in: on
// a Western system a folder of a user named José reads as José, not as Hebrew letters.
TEST_F(RunUpdateTest, LogWritesTheSystemsPathsInItsCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the test run's code page for programs is the Western one";
    const std::string jose = "d:\\Users\\Jos\xe9";  // as the system's 8-bit functions give it
    InstallProduct(jose + "\\sys");
    testfiles::MakeFolders(jose + "\\Desktop");
    SetDesktop(REG_SZ, jose + "\\Desktop\0"s);

    RunUpdate(ui);

    const std::string joseInUtf8 = "d:\\Users\\Jos\xc3\xa9";
    const std::vector<std::string> lines = LogLines();
    for (const std::string& expected : {"installation found \"" + joseInUtf8 + "\\sys\"",
                                        "desktop folder \"" + joseInUtf8 + "\\Desktop\""}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << expected << "\n"
            << testing::PrintToString(lines);
    }
    EXPECT_EQ(ReadFile(jose + "\\Desktop\\skorel.exe"), ContentOf("skorel.exe"));
}

// An error the update does not expect is logged; it goes on to the caller, and the unattended
// run ends with a code of its own for it.
TEST_F(RunUpdateTest, UnexpectedFailureIsLoggedAndHasAnExitCodeOfItsOwn) {
    InstallProduct("d:\\sys");
    ui.onStatus = [](const std::string& text) {
        if (text == kCopyingSystemFile3) throw std::length_error("a text too long");
    };

    EXPECT_EQ(ExitCodeOfRun([&] { return RunUpdate(ui); }), kExitUnexpected);

    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "unexpected failure: a text too long");
    EXPECT_EQ(ExitCodeOfRun([]() -> UpdateResult { throw 7; }), kExitUnexpected);
    EXPECT_EQ(ExitCodeOfRun([]() -> UpdateResult { throw platform::RegistryError("x"); }),
              kExitRegistryFailed);
    EXPECT_EQ(ExitCodeOfRun([] { return UpdateResult{UpdateEnd::Done, 1}; }), kExitCopiesFailed);
}

// A log that cannot be written changes nothing of the update.
struct UnwritableLog {
    const char* name;
    const char* path;
    bool heldOpen;
};

void PrintTo(const UnwritableLog& c, std::ostream* out) { *out << c.name; }

const UnwritableLog kUnwritableLogs[] = {
    {"FolderMissing", "h:\\no\\such\\folder\\update.log", false},
    {"HeldByAnotherProgram", kLogFile, true},
};

class RunUpdateUnwritableLogTest : public RunUpdateTest,
                                   public testing::WithParamInterface<UnwritableLog> {};

TEST_P(RunUpdateUnwritableLogTest, ChangesNothing) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile(kLogFile, "held");
    RunLogPath = GetParam().path;
    std::unique_ptr<HeldOpen> held;
    if (GetParam().heldOpen) held = std::make_unique<HeldOpen>(kLogFile);

    RunUpdate(ui);

    EXPECT_EQ(ui.calls, Join({StatusCalls({kLocateText}),
                              {"show"},
                              kCopyStatusCalls,
                              {"close", "confirm", "owner"}}));
    ExpectCopied(TargetsFor("d:\\apps\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\apps\\sys\0"s);
    EXPECT_TRUE(Launch("d:\\apps\\sys"));
    held.reset();
    EXPECT_EQ(ReadFile(kLogFile), "held");
}

INSTANTIATE_TEST_SUITE_P(Unwritable, RunUpdateUnwritableLogTest, testing::ValuesIn(kUnwritableLogs),
                         [](const testing::TestParamInfo<UnwritableLog>& info) {
                             return std::string(info.param.name);
                         });

// A log that cannot be made where it was meant to go is written in the temporary folder; its
// first line says where it was meant to go and why it is not there.
struct MisplacedLog {
    const char* name;
    const char* path;
    const char* why;  // the error, as the first line gives it
};

void PrintTo(const MisplacedLog& c, std::ostream* out) { *out << c.name; }

const MisplacedLog kMisplacedLogs[] = {
    {"FolderMissing", "h:\\no\\such\\folder\\update.log", "error 3 "},
    {"AFolderNamed", "h:\\logs", "error 5 "},
    {"HeldByAnotherProgram", "h:\\held.log", "error 32 "},
};

class RunUpdateMisplacedLogTest : public RunUpdateTest,
                                  public testing::WithParamInterface<MisplacedLog> {};

TEST_P(RunUpdateMisplacedLogTest, GoesToTheTemporaryFolderAndSaysWhy) {
    const MisplacedLog& c = GetParam();
    InstallProduct("d:\\apps\\sys");
    testfiles::MakeFolders("h:\\logs");
    PlaceFile("h:\\held.log", "held");
    HeldOpen held("h:\\held.log");
    const std::string fallback = DefaultRunLogPath();
    testfiles::MakeFolders(fallback.substr(0, fallback.find_last_of('\\')));
    ASSERT_FALSE(ReadFile(fallback));
    RunLogPath = c.path;

    RunUpdate(ui);

    ExpectCopied(TargetsFor("d:\\apps\\sys", kDesktop));
    const std::optional<std::string> log = ReadFile(fallback);
    ASSERT_TRUE(log) << "no log in " << fallback;
    const std::string first = "log meant for \""s + c.path + "\", written here: " + c.why;
    const size_t lineStart = log->find(' ') + 1;  // after the BOM and the time of day
    EXPECT_EQ(log->substr(lineStart, first.size()), first) << *log;
    EXPECT_GT(log->find('\r'), lineStart + first.size()) << "the system's reason follows";
    EXPECT_NE(log->find("recorded \"d:\\apps\\sys\""), std::string::npos) << *log;
    held.LetGo();
    EXPECT_EQ(ReadFile("h:\\held.log"), "held");
}

INSTANTIATE_TEST_SUITE_P(CannotBeMade, RunUpdateMisplacedLogTest, testing::ValuesIn(kMisplacedLogs),
                         [](const testing::TestParamInfo<MisplacedLog>& info) {
                             return std::string(info.param.name);
                         });

// A registry failure ends the update where it happens.
struct FailureCase {
    const char* name;
    // Makes the failure happen for as long as what it returns lives.
    std::function<std::shared_ptr<void>()> arrange;
    const char* error;
    bool launcherCopied;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const FailureCase kFailureCases[] = {
    {"DesktopOfWrongType",
     [] {
         SetDesktop(REG_DWORD, "\x01\x00\x00\x00"s);
         return std::shared_ptr<void>();
     },
     "Invalid data type for 'desktop'", false},
    {"DesktopOfSeveralStrings",
     [] {
         SetDesktop(REG_MULTI_SZ, "e:\\desktop\0\0"s);
         return std::shared_ptr<void>();
     },
     "Invalid data type for 'desktop'", false},
    {"DesktopDataReadFails",
     [] {
         return std::shared_ptr<void>(
             std::make_shared<platform::ScopedRegistryApi>(testregistry::kFailingDataRead));
     },
     "Failed to get data for 'desktop'", false},
    {"RecordRefused",
     [] {
         return std::shared_ptr<void>(
             std::make_shared<testregistry::DeniedKey>(HKEY_CURRENT_CONFIG, kInstallation));
     },
     "Failed to set data for 'path'", true},
};

class RunUpdateFailureTest : public RunUpdateTest,
                             public testing::WithParamInterface<FailureCase> {};

TEST_P(RunUpdateFailureTest, StopsAtTheFailingStep) {
    const FailureCase& c = GetParam();
    InstallProduct("d:\\sys");
    {
        const std::shared_ptr<void> failure = c.arrange();
        try {
            RunUpdate(ui);
            ADD_FAILURE() << "no error raised";
        } catch (const platform::RegistryError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }

    // The status window is neither closed nor followed by the dialog; it shows the last step.
    EXPECT_EQ(ui.calls, Join({StatusCalls({kLocateText}), {"show"}, kCopyStatusCalls}));
    std::vector<std::string> targets = TargetsFor("d:\\sys", kDesktop);
    targets.pop_back();
    ExpectCopied(targets);
    EXPECT_EQ(ReadFile("e:\\desktop\\skorel.exe").has_value(), c.launcherCopied);
    EXPECT_EQ(RecordedPath(), std::nullopt);
    EXPECT_EQ(testfiles::WaitForFile("d:\\sys\\launch.txt", 1000), std::nullopt);
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(lines.back().find(" failed: ") + 9), c.error);
}

INSTANTIATE_TEST_SUITE_P(RegistryFailures, RunUpdateFailureTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Stands in for the elevated instance and the user's answers to Windows' prompt: each start
// takes the next answer (approved once they run out), and each step asked of it is noted and
// done here. What the user could not write, the administrator can. A rename at the restart is
// noted, not scheduled.
class StandInElevated : public MachineWideSteps {
public:
    std::vector<bool> answers;
    std::vector<std::string> asked;
    bool takes = false;  // the user may not change the folder: it would write there

    DWORD Start(HWND) override {
        asked.push_back("start");
        running_ = answers.empty() || answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return running_ ? 0 : ERROR_CANCELLED;
    }
    bool Running() const override { return running_; }
    bool Declined() const override { return !running_; }
    DWORD Copy(int step, const std::string& installation, const std::string& source) override {
        asked.push_back("copy " + std::to_string(step + 1) + " " + source + " into " +
                        installation);
        if (!running_) return ERROR_CANCELLED;
        const std::string target = TargetOf(step, installation);
        testfiles::AllowWriting(target);
        return CopyFileA(source.c_str(), target.c_str(), FALSE) ? 0 : GetLastError();
    }
    bool WouldTake(int, const std::string&) override { return takes; }
    DWORD WriteBeside(int step, const std::string& installation,
                      const std::string& source) override {
        asked.push_back("beside " + std::to_string(step + 1) + " " + source + " into " +
                        installation);
        if (!running_) return ERROR_CANCELLED;
        beside_[step] = TargetOf(step, installation) + ".elevated";
        return CopyFileA(source.c_str(), beside_[step].c_str(), FALSE) ? 0 : GetLastError();
    }
    DWORD TakeName(int step, bool atRestart) override {
        asked.push_back("name " + std::to_string(step + 1) +
                        (atRestart ? " at the restart" : " now"));
        if (atRestart) return 0;
        const std::string target = beside_[step].substr(0, beside_[step].rfind('.'));
        testfiles::AllowWriting(target);
        return MoveFileExA(beside_[step].c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)
                   ? 0
                   : GetLastError();
    }
    void Record(const std::string& installation) override {
        asked.push_back("record " + installation);
        SaveInstallPath(installation);
    }

private:
    static std::string TargetOf(int step, const std::string& installation) {
        const CopyStep& planned = kCopyPlan[step];
        if (planned.folder == TargetFolder::Fixed) return planned.target;
        return installation + "\\" + planned.target;
    }

    bool running_ = false;
    std::string beside_[8];
};

class SplitUpdateTest : public RunUpdateTest {
protected:
    UpdateResult Run() {
        UpdateRequest request;
        request.machineWide = &elevated;
        return RunUpdate(ui, request);
    }

    // The product holds qq open as a DOS program does, sharing reading and writing; each box
    // for it gets the answer, and whether it offered the restart is kept.
    UpdateResult RunWithQqHeld(CopyAnswer answer) {
        ui.onCopyFailed = [this, answer](const CopyFailure& failure) {
            restartsOffered.push_back(failure.restartOffered);
            return answer;
        };
        HeldOpen held("d:\\apps\\sys\\qq", FILE_SHARE_READ | FILE_SHARE_WRITE);
        return Run();
    }

    bool LogHas(const std::string& wanted) {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }

    StandInElevated elevated;
    std::vector<bool> restartsOffered;
};

TEST_F(SplitUpdateTest, RecordGoesToTheElevatedInstanceStartedBeforeTheSearch) {
    InstallProduct("d:\\apps\\sys");
    Run();
    EXPECT_EQ(elevated.asked, (std::vector<std::string>{"start", "record d:\\apps\\sys"}));
    // Asked for before the status window: the prompt comes at the press of Install.
    ASSERT_GE(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0], "owner");
    EXPECT_EQ(ui.calls[1], "status "s + kLocateText);
    ExpectCopied(TargetsFor("d:\\apps\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\apps\\sys\0"s);
    EXPECT_TRUE(Launch("d:\\apps\\sys"));
    EXPECT_TRUE(LogHas("copy 1 \"hh\" to \"d:\\apps\\sys\\hh\" by the user's instance: ok"));
    EXPECT_TRUE(LogHas("copy 5 \"mark.ico\" to \"c:\\mark.ico\" by the user's instance: ok"));
    EXPECT_TRUE(LogHas("recorded \"d:\\apps\\sys\" by the elevated instance"));
}

// c:\mark.ico is tried by the user's own process first, like every copy; refused (access
// denied), it goes to the elevated instance.
TEST_F(SplitUpdateTest, RefusedMarkGoesToTheElevatedInstance) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("c:\\mark.ico", "old mark");
    const testfiles::Unwritable refused("c:\\mark.ico");
    Run();
    EXPECT_EQ(elevated.asked,
              (std::vector<std::string>{"start", "copy 5 mark.ico into d:\\apps\\sys",
                                        "record d:\\apps\\sys"}));
    EXPECT_EQ(ReadFile("c:\\mark.ico"), ContentOf("mark.ico"));
    EXPECT_TRUE(LogHas("copy 5 by the user's instance: error 5 (access denied): handed over"));
    EXPECT_TRUE(LogHas("copy 5 \"mark.ico\" to \"c:\\mark.ico\" by the elevated instance: ok"));
}

// Declined at the press of Install: the update goes on as the user, and a copy that needs the
// elevated instance says why in its box. Retry asks again; Skip passes over it and the record.
TEST_F(SplitUpdateTest, DeclinedPromptIsToldAtMarkWhereRetryAsksAgain) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("c:\\mark.ico", "old mark");
    const testfiles::Unwritable refused("c:\\mark.ico");
    elevated.answers = {false, true};
    ui.onCopyFailed = [](const CopyFailure&) { return CopyAnswer::Retry; };
    const UpdateResult result = Run();
    EXPECT_EQ(
        std::count(ui.calls.begin(), ui.calls.end(), "copy failed mark.ico to c:\\mark.ico: 1223"),
        1);
    EXPECT_EQ(elevated.asked, (std::vector<std::string>{
                                  "start", "copy 5 mark.ico into d:\\apps\\sys", "start",
                                  "copy 5 mark.ico into d:\\apps\\sys", "record d:\\apps\\sys"}));
    EXPECT_EQ(result.copiesPassedOver, 0);
    ExpectCopied(TargetsFor("d:\\apps\\sys", kDesktop));
    EXPECT_EQ(RecordedPath(), "d:\\apps\\sys\0"s);
    EXPECT_TRUE(LogHas("elevated instance not started: administrator approval not given"));
}

TEST_F(SplitUpdateTest, DeclinedPromptAndSkipPassOverMarkAndTheRecord) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("c:\\mark.ico", "old mark");
    const testfiles::Unwritable refused("c:\\mark.ico");
    elevated.answers = {false};
    const UpdateResult result = Run();
    EXPECT_EQ(
        std::count(ui.calls.begin(), ui.calls.end(), "copy failed mark.ico to c:\\mark.ico: 1223"),
        1);
    EXPECT_EQ(elevated.asked,
              (std::vector<std::string>{"start", "copy 5 mark.ico into d:\\apps\\sys"}));
    EXPECT_EQ(result.copiesPassedOver, 1);
    EXPECT_EQ(ReadFile("c:\\mark.ico"), "old mark");
    EXPECT_EQ(RecordedPath(), std::nullopt);
    EXPECT_EQ(ReadFile("d:\\apps\\sys\\q"), ContentOf("q"));
    EXPECT_TRUE(Launch("d:\\apps\\sys")) << "the rest of the update as ever";
    EXPECT_TRUE(LogHas("record passed over: administrator approval not given"));
}

// A target the user may not write (access denied).
TEST_F(SplitUpdateTest, RefusedInstallationCopyGoesToTheElevatedInstance) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("d:\\apps\\sys\\q", "old q");
    const testfiles::Unwritable refused("d:\\apps\\sys\\q");
    Run();
    EXPECT_EQ(elevated.asked, (std::vector<std::string>{"start", "beside 6 q into d:\\apps\\sys",
                                                        "name 6 now", "record d:\\apps\\sys"}));
    EXPECT_EQ(ReadFile("d:\\apps\\sys\\q"), ContentOf("q"));
    EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(),
                            [](const std::string& call) { return call.find("copy failed") == 0; }),
              0);
    EXPECT_TRUE(LogHas("copy 6 by the user's instance: error 5 (access denied): handed over"));
    EXPECT_TRUE(LogHas("copy 6 \"q\" to \"d:\\apps\\sys\\q\" by the elevated instance: ok"));
}

// Held where the user may not change the folder: the elevated instance writes all six beside
// their targets and has their renames scheduled, in the plan's order. It renames only files it
// wrote, so the user's own files beside are written again there.
TEST_F(SplitUpdateTest, HeldFileWaitsForTheRestartThroughTheElevatedInstance) {
    InstallProduct("d:\\apps\\sys");
    PlaceFile("d:\\apps\\sys\\qq", "old");
    elevated.takes = true;
    const UpdateResult result = RunWithQqHeld(CopyAnswer::AtRestart);
    EXPECT_EQ(restartsOffered, std::vector<bool>{true});
    EXPECT_EQ(elevated.asked,
              (std::vector<std::string>{
                  "start", "beside 3 qq into d:\\apps\\sys", "beside 1 hh into d:\\apps\\sys",
                  "name 1 at the restart", "beside 2 h into d:\\apps\\sys", "name 2 at the restart",
                  "name 3 at the restart", "beside 4 qmx.pif into d:\\apps\\sys",
                  "name 4 at the restart", "beside 6 q into d:\\apps\\sys", "name 6 at the restart",
                  "beside 7 reportd.exe into d:\\apps\\sys", "name 7 at the restart",
                  "record d:\\apps\\sys"}));
    EXPECT_TRUE(result.restartPending);
    EXPECT_EQ(result.copiesPassedOver, 0);
    EXPECT_EQ(ReadFile("d:\\apps\\sys\\qq"), "old");
    for (const char* name : {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"}) {
        const std::string target = "d:\\apps\\sys\\"s + name;
        EXPECT_EQ(ReadFile(target + ".elevated"), ContentOf(name)) << name;
        EXPECT_EQ(testfiles::FilesBeside(target), std::vector<std::string>())
            << name << ": the user's left";
    }
    EXPECT_TRUE(LogHas("copy 1: handed over for the restart"));
    EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "restart pending"), 1);
    EXPECT_FALSE(Launch("d:\\apps\\sys")) << "started before the restart";
}

// No restart is offered where the elevated instance would not write the file (the user may
// change that folder) or does not run: Retry and Skip, as ever.
TEST_F(SplitUpdateTest, HeldFileOffersNoRestartWhereTheElevatedInstanceWouldNotTakeIt) {
    struct Case {
        const char* name;
        bool takes;
        bool approved;
    };
    const Case kCases[] = {
        {"the user may change the folder", false, true},
        {"approval not given", true, false},
    };
    InstallProduct("d:\\apps\\sys");
    PlaceFile("d:\\apps\\sys\\qq", "old");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PlaceFile("d:\\apps\\sys\\hh", "old");
        elevated = StandInElevated();
        elevated.takes = c.takes;
        elevated.answers = {c.approved};
        restartsOffered.clear();
        const UpdateResult result = RunWithQqHeld(CopyAnswer::Skip);
        EXPECT_EQ(restartsOffered, std::vector<bool>{false});
        EXPECT_FALSE(result.restartPending);
        EXPECT_EQ(ReadFile("d:\\apps\\sys\\qq"), "old");
        EXPECT_EQ(ReadFile("d:\\apps\\sys\\hh"), ContentOf("hh")) << "the others change now";
        EXPECT_EQ(std::count_if(elevated.asked.begin(), elevated.asked.end(),
                                [](const std::string& step) { return step.find("name") == 0; }),
                  0);
    }
}

// Only into a folder that holds the product: the elevated instance takes no other.
TEST_F(SplitUpdateTest, RefusedCopyIntoAFolderWithoutTheProductIsToldAsEver) {
    PlaceFile("d:\\typed\\q", "old q");
    const testfiles::Unwritable refused("d:\\typed\\q");
    ui.typedFolder = "d:\\typed";
    Run();
    EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "copy failed q to d:\\typed\\q: 5"), 1);
    EXPECT_EQ(elevated.asked, (std::vector<std::string>{"start", "record d:\\typed"}))
        << "no copy handed over";
}

}  // namespace
