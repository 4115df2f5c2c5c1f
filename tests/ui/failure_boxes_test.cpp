// A step that fails is told: a failed copy in a Hebrew box that names the target and the reason
// and offers Retry (Enter) and Skip (Escape, the close box); a failed launch in a Hebrew box
// that names the program. While the update searches and copies, the system never counts it as
// not responding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resources/ControlIds.h"
#include "tests/support/Restart.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UnixCommand.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldFile.h"
#include "tests/ui/support/HeldSource.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/OfAnotherAccount.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

// The message box shows its text in a static control of this identifier.
constexpr int kMessageBoxText = 0xFFFF;

const std::string kHeldTarget = std::string(scene::kInstallation) + "\\qq";
const std::string kUpdatesContent(16, 'u');  // what scene::PlaceUpdateFiles writes

const char* const kOtherTargets[] = {"hh", "h", "qmx.pif", "q", "reportd.exe"};

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring CopyBoxText(const std::string& target, const wchar_t* reason) {
    return std::wstring(expected::kCopyFailedText) + L"\n" + Wide(target) + L"\n\n" + reason;
}

class FailureBoxTest : public WindowTest {
protected:
    // The box is the program's, laid out right to left, with the program's windows disabled.
    void ExpectHebrewBox(HWND box, const wchar_t* caption, const std::wstring& text) {
        EXPECT_EQ(TextOf(box), caption);
        EXPECT_EQ(TextOf(GetDlgItem(box, kMessageBoxText)), text);
        EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "right to left";
        EXPECT_FALSE(IsWindowEnabled(main_));
    }
    void ExpectCopyBox(HWND box, const std::string& target, const wchar_t* reason) {
        ExpectHebrewBox(box, expected::kCopyFailedCaption, CopyBoxText(target, reason));
        EXPECT_EQ(TextOf(GetDlgItem(box, IDRETRY)), expected::kRetry);
        EXPECT_EQ(TextOf(GetDlgItem(box, IDCANCEL)), expected::kSkip);
    }
    // Waits until the box has gone and the window of the class is the active one.
    HWND AfterTheBox(HWND box, const wchar_t* className) {
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
        return ActiveWindowOfClass(className);
    }
    // Every target but the held one has the update's file.
    static void ExpectOthersCopied() {
        for (const char* name : kOtherTargets)
            EXPECT_EQ(testfiles::ReadFile(std::string(scene::kInstallation) + "\\" + name),
                      kUpdatesContent)
                << name;
        EXPECT_EQ(testfiles::ReadFile("c:\\mark.ico"), kUpdatesContent);
        EXPECT_EQ(testfiles::ReadFile(std::string(scene::kDesktop) + "\\skorel.exe"),
                  kUpdatesContent);
    }
    // Another program holds qq; the update runs until its box, which tells it is held: the
    // box, or null.
    HWND RunToTheHeldFilesBox(RunningUpdate::Token token = RunningUpdate::Token::Own,
                              const char* programFile = UPDATE_PROGRAM) {
        holder_ = std::make_unique<HeldFile>(kHeldTarget);
        EXPECT_TRUE(holder_->Held());
        StartProgram(token, programFile);
        if (!main_ || !holder_->Held()) return nullptr;
        HWND box = InstallUntil(kMessageBoxClass);
        if (box) ExpectCopyBox(box, kHeldTarget, expected::kFileInUse);
        return box;
    }
    // The held file's box answered "at the restart": a notice says that the update completes
    // then, and the completion dialog's OK starts nothing.
    void LetTheSetWaitForTheRestart(HWND box) {
        const HWND atRestart = GetDlgItem(box, IDCONTINUE);
        ASSERT_TRUE(atRestart) << "no restart offered";
        EXPECT_EQ(TextOf(atRestart), expected::kAtRestart);
        RECT button;
        GetWindowRect(atRestart, &button);
        keyboard::ClickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        HWND notice = AfterTheBox(box, kMessageBoxClass);
        ASSERT_TRUE(notice);
        EXPECT_EQ(TextOf(GetDlgItem(notice, kMessageBoxText)), expected::kRestartPending);
        keyboard::Press(notice, "Return");
        HWND dialog = AfterTheBox(notice, kCompletionClass);
        ASSERT_TRUE(dialog);
        keyboard::Press(dialog, "Return");
        EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    }
    void CancelTheCompletionDialog(HWND dialog) {
        ASSERT_TRUE(dialog);
        keyboard::Press(dialog, "Escape");
        EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    }

    std::unique_ptr<HeldFile> holder_;
};

using CopyFailureBox = FailureBoxTest;

TEST_F(CopyFailureBox, RetryCopiesOnceTheHolderLetsGo) {
    scene::InstallProduct();
    testfiles::PlaceFile(kHeldTarget, "older");
    HWND box = RunToTheHeldFilesBox();
    ASSERT_TRUE(box);
    HWND status = program_->FindWindowOfClass(kStatusClass);
    EXPECT_EQ(StoredTextOf(GetDlgItem(status, IDC_STATUS_STAT)), expected::kCopyingSystemFile3);
    screen::KeepScreenshot("copy-failed");

    // Still held: the same copy fails again and is told again.
    keyboard::Press(box, "Return");
    HWND again = AfterTheBox(box, kMessageBoxClass);
    ASSERT_TRUE(again);
    ExpectCopyBox(again, kHeldTarget, expected::kFileInUse);

    holder_->LetGo();
    keyboard::Press(again, "Return");
    HWND dialog = AfterTheBox(again, kCompletionClass);
    EXPECT_EQ(testfiles::ReadFile(kHeldTarget), kUpdatesContent);
    ExpectOthersCopied();
    CancelTheCompletionDialog(dialog);
}

// Every new file of the installation folder, the desktop and c:\\ is opened for 400 ms by a
// watcher, reading and letting others read and write, as the shell and scanners do; the six old
// files are put there anew just before, so that it holds them too while the copies begin. The
// update waits for each a moment: no box, no notice of a restart; OK starts the product.
TEST_F(CopyFailureBox, NewFilesReadForAMomentBringNoBox) {
    scene::InstallProduct();
    const std::string ready = "g:\\watcher\\ready";
    const std::string watched = "g:\\watcher\\log";
    testfiles::MakeFolders("g:\\watcher");
    std::string line = "\"" + testfiles::BuildFile(NEW_FILE_WATCHER) +
                       "\" --hold-ms=400 --share=rw --ready=" + ready + " --log=" + watched + " " +
                       scene::kInstallation + " " + scene::kDesktop + " c:\\";
    PROCESS_INFORMATION watcher = {};
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, "c:\\",
                               &startup, &watcher));
    ASSERT_TRUE(testfiles::WaitForFile(ready)) << "the watcher never watched";
    StartProgram();
    ASSERT_TRUE(main_);
    for (const char* name : kOtherTargets)
        testfiles::PlaceFile(std::string(scene::kInstallation) + "\\" + name, "older");
    HWND dialog = InstallUntil(kCompletionClass);
    EXPECT_FALSE(program_->FindWindowOfClass(kMessageBoxClass)) << "a box came";
    // Ended before the product starts: it would hold the stand-in's own record a moment too.
    DeleteFileA(ready.c_str());
    EXPECT_EQ(WaitForSingleObject(watcher.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(watcher.hThread);
    CloseHandle(watcher.hProcess);
    EXPECT_NE(testfiles::ReadFile(watched).value_or("").find("held "), std::string::npos)
        << "the watcher held nothing";
    ASSERT_TRUE(dialog);
    ExpectOthersCopied();
    keyboard::Press(dialog, "Return");
    EXPECT_TRUE(testfiles::WaitForFile(std::string(scene::kInstallation) + "\\launch.txt"))
        << "the product was not started";
}

// Run elevated, as every run under Wine is, a held file may wait for the next start of
// Windows: the third choice. The six then all wait, a notice says so, and OK starts nothing.
TEST_F(CopyFailureBox, AtTheRestartIsToldAndStartsNothing) {
    scene::InstallProduct();
    testfiles::PlaceFile(kHeldTarget, "older");
    HWND box = RunToTheHeldFilesBox();
    ASSERT_TRUE(box);
    ASSERT_NO_FATAL_FAILURE(LetTheSetWaitForTheRestart(box));
    holder_->LetGo();
    EXPECT_EQ(testfiles::ReadFile(kHeldTarget), "older") << "renamed only at the restart";
    const std::optional<std::string> beside = testfiles::FileBeside(kHeldTarget);
    ASSERT_TRUE(beside) << "nothing waits beside " << kHeldTarget;
    EXPECT_EQ(testfiles::ReadFile(*beside), kUpdatesContent);
    for (const char* name : kOtherTargets)
        EXPECT_FALSE(testfiles::ReadFile(std::string(scene::kInstallation) + "\\" + name))
            << name << ": the set waits whole";
    EXPECT_FALSE(testfiles::WaitForFile(std::string(scene::kInstallation) + "\\launch.txt", 1000))
        << "the product is not started";
    // The list lives in the prefix, which the next window test takes over.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_SET_VALUE, &key),
        ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, L"PendingFileRenameOperations"), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Another program holds one of the update's own files: the box names that file, and offers no
// restart, which could not help; Skip passes over it.
TEST_F(CopyFailureBox, HeldSourceIsToldByItsOwnPathWithNoRestart) {
    scene::InstallProduct();
    const std::string source = std::string(scene::kUpdateFolder) + "\\qq";
    HeldFile holder(source);
    ASSERT_TRUE(holder.Held());
    StartProgram();
    ASSERT_TRUE(main_);
    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    ExpectCopyBox(box, source, expected::kFileInUse);
    EXPECT_FALSE(GetDlgItem(box, IDCONTINUE)) << "a restart offered";
    keyboard::Press(box, "Escape");
    CancelTheCompletionDialog(AfterTheBox(box, kCompletionClass));
}

// Not elevated, a held file of a folder that the user may not change may still wait for the
// restart: the elevated instance writes the six beside their targets and has their renames
// scheduled. Until the restart the product runs the old set whole; after it, the new one.
TEST_F(CopyFailureBox, AtTheRestartWithoutElevationGoesThroughTheElevatedInstance) {
    scene::InstallProduct();
    const std::string installation = scene::kInstallation;
    std::vector<std::string> locked = {"e:\\", "e:\\apps", installation};
    const char* const kSet[] = {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"};
    for (const char* name : kSet) {
        testfiles::PlaceFile(installation + "\\" + name, "older");
        locked.push_back(installation + "\\" + name);
    }
    ASSERT_EQ(restart::PendingRenames(), std::vector<std::wstring>()) << "left behind";
    // The elevated instance runs from a copy of the program there.
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    testfiles::MakeFolders(std::string(temp, strlen(temp) - 1));
    const OfAnotherAccount administrators(locked);
    HWND box =
        RunToTheHeldFilesBox(RunningUpdate::Token::Limited, KEEPERS_PROGRAM);
    ASSERT_TRUE(box);
    ASSERT_NO_FATAL_FAILURE(LetTheSetWaitForTheRestart(box));
    holder_->LetGo();

    for (const char* name : kSet)
        EXPECT_EQ(testfiles::ReadFile(installation + "\\" + name), "older") << name;
    EXPECT_EQ(restart::PendingRenames().size(), 12u);
    restart::RestartWindows();
    scene::SetDesktopFolder();
    for (const char* name : kSet) {
        EXPECT_EQ(testfiles::ReadFile(installation + "\\" + name), kUpdatesContent) << name;
        EXPECT_EQ(testfiles::FilesBeside(installation + "\\" + name), std::vector<std::string>())
            << name;
    }
    EXPECT_EQ(restart::PendingRenames(), std::vector<std::wstring>());
    restart::ClearPendingRenames();
}

struct SkipCase {
    const char* name;
    void (*skip)(HWND box);
};

const SkipCase kSkips[] = {
    {"Escape", [](HWND box) { keyboard::Press(box, "Escape"); }},
    {"CloseBox",
     [](HWND box) {
         const POINT close = CloseBoxOf(box);
         keyboard::ClickAt(close.x, close.y);
     }},
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

class CopyFailureSkip : public FailureBoxTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(CopyFailureSkip, LeavesTheOldFileAndGoesOn) {
    scene::InstallProduct();
    testfiles::PlaceFile(kHeldTarget, "older");
    HWND box = RunToTheHeldFilesBox();
    ASSERT_TRUE(box);
    GetParam().skip(box);
    HWND dialog = AfterTheBox(box, kCompletionClass);
    ExpectOthersCopied();
    holder_->LetGo();
    EXPECT_EQ(testfiles::ReadFile(kHeldTarget), "older");
    CancelTheCompletionDialog(dialog);
}

INSTANTIATE_TEST_SUITE_P(EachWay, CopyFailureSkip, testing::ValuesIn(kSkips),
                         [](const testing::TestParamInfo<SkipCase>& info) {
                             return std::string(info.param.name);
                         });

// The reason is told in plain words. What arrange gives is kept until the case ends.
struct ReasonCase {
    const char* name;
    std::shared_ptr<void> (*arrange)();
    std::string target;
    const wchar_t* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

const ReasonCase kReasons[] = {
    {"SourceMissing",
     []() -> std::shared_ptr<void> {
         DeleteFileA((std::string(scene::kUpdateFolder) + "\\qmx.pif").c_str());
         return nullptr;
     },
     std::string(scene::kInstallation) + "\\qmx.pif", expected::kSourceMissing},
    // The system refuses the write as it refuses one without the right to it.
    {"TargetRefused",
     []() -> std::shared_ptr<void> {
         const std::string target = std::string(scene::kInstallation) + "\\h";
         testfiles::PlaceFile(target, "older");
         return std::make_shared<testfiles::Unwritable>(target);
     },
     std::string(scene::kInstallation) + "\\h", expected::kNoRightToWrite},
    {"FolderInTheWay",
     []() -> std::shared_ptr<void> {
         testfiles::MakeFolders(std::string(scene::kInstallation) + "\\h");
         return nullptr;
     },
     std::string(scene::kInstallation) + "\\h", expected::kFolderInTheWay},
};

class CopyFailureReason : public FailureBoxTest, public testing::WithParamInterface<ReasonCase> {};

TEST_P(CopyFailureReason, IsToldWithTheTarget) {
    scene::InstallProduct();
    const std::shared_ptr<void> arranged = GetParam().arrange();
    StartProgram();
    ASSERT_TRUE(main_);

    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    ExpectCopyBox(box, GetParam().target, GetParam().reason);
    keyboard::Press(box, "Escape");
    CancelTheCompletionDialog(AfterTheBox(box, kCompletionClass));
}

INSTANTIATE_TEST_SUITE_P(EachReason, CopyFailureReason, testing::ValuesIn(kReasons),
                         [](const testing::TestParamInfo<ReasonCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder of 251 characters, of folders whose names hold no blank: the path breaks only at its
// backslashes. Made by Unix means, as the 8-bit folder functions stop at 248 characters.
std::string LongInstallation() {
    std::string folder = "e:";
    for (int level = 0; folder.size() < 251; ++level) {
        const std::string name = "installation-folder-" + std::to_string(level);
        folder += "\\" + name.substr(0, std::min<size_t>(name.size(), 251 - folder.size() - 1));
    }
    return folder;
}

using LongPathBox = FailureBoxTest;

// The Retry/Skip box for a target deep down lies within the screen, no wider than about two
// thirds of it, with the whole path in it and both buttons side by side beneath, centred. The
// first copy fails: a folder stands in the place of its target.
TEST_F(LongPathBox, LiesWithinTheScreenWithItsButtonsCentred) {
    const std::string folder = LongInstallation();
    ASSERT_EQ(folder.size(), 251u);
    std::string tail = folder.substr(3);
    for (char& c : tail)
        if (c == '\\') c = '/';
    testfiles::PlaceFileBeyondLimit("e:", tail + "/hh/in-the-way");
    scene::InstallProduct(folder);
    StartProgram();
    ASSERT_TRUE(main_);

    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    EXPECT_EQ(TextOf(box), expected::kCopyFailedCaption);
    const std::wstring text = TextOf(GetDlgItem(box, kMessageBoxText));
    const std::wstring start = CopyBoxText(folder + "\\hh", L"");
    EXPECT_EQ(text.substr(0, start.size()), start) << "not the whole path";
    EXPECT_EQ(TextOf(GetDlgItem(box, IDRETRY)), expected::kRetry);
    EXPECT_EQ(TextOf(GetDlgItem(box, IDCANCEL)), expected::kSkip);
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT place;
    GetWindowRect(box, &place);
    std::printf("box at %d DPI: %ld, %ld, %ld x %ld\n", ScreenDpi(), place.left, place.top,
                place.right - place.left, place.bottom - place.top);
    EXPECT_GE(place.left, screen.left);
    EXPECT_GE(place.top, screen.top);
    EXPECT_LE(place.right, screen.right);
    EXPECT_LE(place.bottom, screen.bottom);
    EXPECT_LE(place.right - place.left, (screen.right - screen.left) * 2 / 3 + 8)
        << "wider than about two thirds of the screen";

    RECT client;
    GetClientRect(box, &client);
    const RECT textPlace = PlaceOf(GetDlgItem(box, kMessageBoxText));
    const RECT retry = PlaceOf(GetDlgItem(box, IDRETRY));
    const RECT skip = PlaceOf(GetDlgItem(box, IDCANCEL));
    for (const RECT& part : {textPlace, retry, skip}) {
        EXPECT_GE(std::min(part.left, part.right), 0);
        EXPECT_LE(std::max(part.left, part.right), client.right);
        EXPECT_GE(part.top, 0);
        EXPECT_LE(part.bottom, client.bottom);
    }
    EXPECT_EQ(retry.top, skip.top) << "side by side";
    EXPECT_GE(retry.top, textPlace.bottom) << "beneath the text";
    const long middle = (std::min({retry.left, retry.right, skip.left, skip.right}) +
                         std::max({retry.left, retry.right, skip.left, skip.right})) /
                        2;
    EXPECT_NEAR(middle, client.right / 2, 2) << "the buttons are off-centre";
    screen::KeepScreenshot("copy-failed-long-path");

    // Every copy into the folder fails alike: the program is closed from the task bar.
    PostMessageW(program_->FindWindowOfClass(L"TApplication"), WM_CLOSE, 0, 0);
    EXPECT_TRUE(program_->WaitForExit());
}

using LaunchFailureBox = FailureBoxTest;

std::string TempFolder() {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

TEST_F(LaunchFailureBox, TypedFolderWithoutTheProgramIsToldThenTheMainWindowGoesOn) {
    testfiles::MakeFolders("g:\\sys");
    testfiles::MakeFolders(TempFolder());
    const std::string log = TempFolder() + "update.log";
    DeleteFileA(log.c_str());
    StartProgram();
    ASSERT_TRUE(main_);

    HWND entry = InstallUntil(kFolderClass);
    ASSERT_TRUE(entry);
    keyboard::Type(entry, "g:\\sys");
    keyboard::Press(entry, "Tab Return");
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Return");

    HWND box = ActiveWindowOfClass(kMessageBoxClass);
    ASSERT_TRUE(box);
    ExpectHebrewBox(box, expected::kLaunchFailedCaption,
                    std::wstring(expected::kLaunchFailedText) + L"\ng:\\sys\\qmx.exe\n\n" +
                        expected::kProgramNotFound);
    EXPECT_EQ(TextOf(GetDlgItem(box, IDOK)), expected::kOk);
    screen::KeepScreenshot("launch-failed");
    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));

    ASSERT_TRUE(program_->WaitForActive(main_));
    keyboard::Press(main_, "Escape");
    EXPECT_TRUE(program_->WaitForExit());

    // The run's log, in the user's temporary folder, ends with the failed launch.
    const auto written = testfiles::ReadFile(log);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("folder typed \"g:\\sys\"\r\n"), std::string::npos);
    EXPECT_NE(written->find("completion dialog: ok\r\n"), std::string::npos);
    EXPECT_NE(written->find("launch \"g:\\sys\\qmx.exe\" with \" -w 30 -k 10\" in \"g:\\sys\": "
                            "failed, code 2\r\n"),
              std::string::npos);
}

using Responsiveness = FailureBoxTest;

// Polls until done() holds; the program's windows must never count as not responding meanwhile.
template <typename Done>
void ExpectNeverHungUntil(const RunningUpdate& program, Done done, DWORD timeoutMs) {
    HWND status = program.FindWindowOfClass(kStatusClass);
    HWND main = program.FindWindowOfClass(kMainClass);
    int hung = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            hung += IsHungAppWindow(main) || IsHungAppWindow(status);
            return done();
        },
        timeoutMs));
    EXPECT_EQ(hung, 0) << "counted as not responding";
}

// Folder links make a tree that takes long to walk: h:\walk\a and h:\walk\b lead to one folder
// whose a and b lead to the next, and so on, so the search walks 2^depth paths; the linked
// folders lie in a hidden folder, which the search does not list by itself.
void MakeLongWalk(int depth) {
    const std::string root = unixcommand::UnixPathOf("h:\\");
    std::string script = "cd " + unixcommand::Quoted(root) + " && mkdir -p walk store";
    for (int level = 1; level <= depth; ++level) script += " store/" + std::to_string(level);
    script += " && for n in $(seq 1 " + std::to_string(depth) + "); do ";
    script += "ln -s ../$n store/$((n-1))/a 2>/dev/null; ";
    script += "ln -s ../$n store/$((n-1))/b 2>/dev/null; done";
    script += " && ln -s ../store/1 walk/a && ln -s ../store/1 walk/b";
    unixcommand::Run("mkdir -p " + unixcommand::Quoted(root + "/store/0") + " && " + script);
    testfiles::SetMarks("h:\\store", FILE_ATTRIBUTE_HIDDEN);
}

// Deep enough for a walk of well over the watched time under Wine on these machines: about
// 27 s on one, 84 s on another.
constexpr int kLongWalkDepth = 14;
// Longer than the 5 s without a look at the queue after which a window counts as not responding.
constexpr DWORD kWatchedSearchMs = 12000;

// Watches the first part of the walk only: its length depends on the machine.
TEST_F(Responsiveness, NeverCountedAsNotRespondingThroughALongSearch) {
    MakeLongWalk(kLongWalkDepth);
    StartProgram();
    ASSERT_TRUE(main_);
    keyboard::Press(main_, "Return");
    ASSERT_TRUE(program_->WaitForShown(kStatusClass));

    const DWORD start = GetTickCount();
    ExpectNeverHungUntil(
        *program_, [&] { return GetTickCount() - start > kWatchedSearchMs; },
        kWatchedSearchMs + 5000);
    EXPECT_FALSE(program_->FindWindowOfClass(kFolderClass))
        << "the search was to last longer than " << kWatchedSearchMs << " ms";
}

TEST_F(Responsiveness, NeverCountedAsNotRespondingWhileACopyIsHeld) {
    scene::InstallProduct();
    scene::SetDesktopFolder();
    scene::PlaceUpdateFiles();
    HeldSource launcher(std::string(scene::kUpdateFolder) + "\\skorel.exe",
                        std::string(scene::kDesktop) + "\\skorel.exe", 256 * 1024);
    StartProgram();
    ASSERT_TRUE(main_);
    keyboard::Press(main_, "Return");
    ASSERT_TRUE(WaitUntil([&] { return launcher.CopyBegan(); }, 15000)) << "the copy never began";

    const DWORD start = GetTickCount();
    ExpectNeverHungUntil(
        *program_, [&] { return GetTickCount() - start > 7000; }, 10000);
    launcher.Release();
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    CancelTheCompletionDialog(dialog);
}

}  // namespace
