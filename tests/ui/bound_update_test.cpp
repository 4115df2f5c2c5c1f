// A program with the update's files bound into it, run with its windows from its update
// folder: with the files it was made with the update is done; with one changed, cut short,
// missing or held by another program, a Hebrew box names that file and says that the folder is
// incomplete or was changed and the update is to be had again, and nothing is written or
// recorded. The files are held from the press of Install until the copies are done.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "resources/ControlIds.h"
#include "tests/support/DamagedFiles.h"
#include "tests/support/Restart.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateFiles.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/HeldFile.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/OfAnotherAccount.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

using testfiles::kUpdateFiles;
using testfiles::ReadFile;

// The message box shows its text in a static control of this identifier.
constexpr int kMessageBoxText = 0xFFFF;

std::string SourceOf(size_t step) {
    return std::string(scene::kUpdateFolder) + "\\" + kUpdateFiles[step];
}

std::vector<std::string> Targets() {
    const std::string folder = scene::kInstallation;
    return {folder + "\\hh",          folder + "\\h",
            folder + "\\qq",          folder + "\\qmx.pif",
            "c:\\mark.ico",           folder + "\\q",
            folder + "\\reportd.exe", std::string(scene::kDesktop) + "\\skorel.exe"};
}

std::wstring Lowered(std::wstring text) {
    for (wchar_t& c : text) c = towlower(c);
    return text;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The update's folder holds the bound program's own files; the installation an older version.
class BoundUpdateWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scene::InstallProduct();
        for (size_t step = 0; step < std::size(kUpdateFiles); ++step) {
            const std::string fixture =
                testfiles::BuildFile(UPDATE_PAYLOAD) + "\\" + kUpdateFiles[step];
            ASSERT_TRUE(CopyFileA(fixture.c_str(), SourceOf(step).c_str(), FALSE)) << fixture;
            bound_.push_back(ReadFile(SourceOf(step)).value_or(""));
            testfiles::PlaceFile(Targets()[step], "older");
        }
    }

    void StartBoundProgram() { StartProgram(RunningUpdate::Token::Own, BOUND_UPDATE_PROGRAM); }

    void ExpectTheBoundFilesCopied() {
        for (size_t step = 0; step < bound_.size(); ++step)
            EXPECT_EQ(ReadFile(Targets()[step]), bound_[step]) << Targets()[step];
        EXPECT_EQ(scene::RecordedInstallPath(), scene::kInstallation);
    }

    void CancelTheCompletionDialog() {
        HWND dialog = ActiveWindowOfClass(kCompletionClass);
        ASSERT_TRUE(dialog);
        keyboard::Press(dialog, "Escape");
        EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    }

    std::vector<std::string> bound_;
};

TEST_F(BoundUpdateWindow, WithItsOwnFilesTheUpdateIsDone) {
    StartBoundProgram();
    ASSERT_TRUE(InstallUntil(kCompletionClass));
    ExpectTheBoundFilesCopied();
    CancelTheCompletionDialog();
}

class BoundUpdateDamagedFolder : public BoundUpdateWindow,
                                 public testing::WithParamInterface<DamageCase> {};

TEST_P(BoundUpdateDamagedFolder, IsToldInABoxAndNothingIsChanged) {
    const DamageCase& c = GetParam();
    const std::string source = SourceOf(c.step);
    Damaged(c, source, bound_[c.step]);
    std::unique_ptr<HeldFile> holder;
    if (c.damage == Damage::HeldByAnotherProgram) {
        holder = std::make_unique<HeldFile>(source);
        ASSERT_TRUE(holder->Held());
    }
    StartBoundProgram();

    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    EXPECT_EQ(TextOf(box), expected::kNotTheUpdatesFilesCaption);
    const std::wstring text = std::wstring(expected::kNotTheUpdatesFilesText) + L"\n" +
                              Wide(source) + L"\n\n" + expected::kGetTheUpdateAgain + L" " +
                              expected::kNothingChanged;
    EXPECT_EQ(Lowered(TextOf(GetDlgItem(box, kMessageBoxText))), Lowered(text));
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "right to left";
    EXPECT_FALSE(IsWindowEnabled(main_));
    screen::KeepScreenshot(std::string("not-the-updates-files-") + c.name);
    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    EXPECT_TRUE(program_->WaitForActive(main_)) << "the main window stays";
    EXPECT_FALSE(program_->FindWindowOfClass(kCompletionClass) &&
                 IsWindowVisible(program_->FindWindowOfClass(kCompletionClass)));

    for (const std::string& target : Targets()) {
        EXPECT_EQ(ReadFile(target), "older") << target;
        EXPECT_EQ(testfiles::FilesBeside(target), std::vector<std::string>()) << target;
    }
    EXPECT_EQ(scene::RecordedInstallPath(), "(none)");
}

INSTANTIATE_TEST_SUITE_P(Files, BoundUpdateDamagedFolder, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.name);
                         });

// While a held target's box waits for the user, the update's files are still held: another
// program can neither swap nor change one, and the update, once let go on, copies its own.
TEST_F(BoundUpdateWindow, FileSwappedAfterTheCheckBeganIsNotTaken) {
    testfiles::PlaceFile("g:\\other\\qq", "another qq");
    HeldFile target(Targets()[2]);
    ASSERT_TRUE(target.Held());
    StartBoundProgram();
    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    EXPECT_EQ(TextOf(box), expected::kCopyFailedCaption) << "the held target's box";

    const std::string qq = SourceOf(2);
    EXPECT_FALSE(MoveFileExA(qq.c_str(), "d:\\update\\qq.old", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileExA("g:\\other\\qq", qq.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(CopyFileA("g:\\other\\qq", qq.c_str(), FALSE));
    EXPECT_FALSE(DeleteFileA(qq.c_str()));
    EXPECT_EQ(ReadFile(qq), bound_[2]);

    target.LetGo();
    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    CancelTheCompletionDialog();
    ExpectTheBoundFilesCopied();
}

// Not elevated, a held file of an installation that only administrators may change waits for
// the restart: the elevated instance writes the six beside their targets. It is handed their
// bytes as the run holds them, and takes them: they are the ones bound into it.
TEST_F(BoundUpdateWindow, ElevatedInstanceIsHandedTheHeldFilesAndTakesThem) {
    const std::string installation = scene::kInstallation;
    const size_t kSet[] = {0, 1, 2, 3, 5, 6};
    std::vector<std::string> locked = {"e:\\", "e:\\apps", installation};
    for (size_t step : kSet) locked.push_back(Targets()[step]);
    ASSERT_EQ(restart::PendingRenames(), std::vector<std::wstring>()) << "left behind";
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    testfiles::MakeFolders(std::string(temp, strlen(temp) - 1));
    const OfAnotherAccount administrators(locked);
    HeldFile holder(Targets()[2]);
    ASSERT_TRUE(holder.Held());
    StartProgram(RunningUpdate::Token::Limited, BOUND_KEEPERS_PROGRAM);
    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);
    const HWND atRestart = GetDlgItem(box, IDCONTINUE);
    ASSERT_TRUE(atRestart) << "no restart offered";
    RECT button;
    GetWindowRect(atRestart, &button);
    keyboard::ClickAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    HWND notice = ActiveWindowOfClass(kMessageBoxClass);
    ASSERT_TRUE(notice);
    keyboard::Press(notice, "Return");
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog);
    keyboard::Press(dialog, "Return");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
    holder.LetGo();

    for (size_t step : kSet) {
        EXPECT_EQ(ReadFile(Targets()[step]), "older") << Targets()[step];
        const std::optional<std::string> beside = testfiles::FileBeside(Targets()[step]);
        ASSERT_TRUE(beside) << Targets()[step];
        EXPECT_EQ(ReadFile(*beside), bound_[step]) << Targets()[step];
    }
    EXPECT_EQ(restart::PendingRenames().size(), 12u);
    const std::string log = ReadFile(std::string(temp) + "update.log").value_or("");
    EXPECT_NE(log.find("copy 1: handed over for the restart"), std::string::npos) << log;
    EXPECT_NE(log.find("bound build:"), std::string::npos) << log;
    restart::ClearPendingRenames();
}

}  // namespace
