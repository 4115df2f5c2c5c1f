// The program started as UAC starts an administrator's programs, with the limited token: the
// user's instance does the update as ever, c:\mark.ico included where it may write it, and
// hands the record to a second instance that it starts for it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"
#include "resources/ControlIds.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

const char* const kInstallationFiles[] = {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"};

std::string TempFolder() {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

std::string Log() { return testfiles::ReadFile(TempFolder() + "update.log").value_or(""); }

bool LogHas(const std::string& log, const char* pattern) {
    return std::regex_search(log, std::regex(pattern));
}

// The folders the user's instance makes for the elevated instance's program.
std::vector<std::string> ProgramCopiesLeft() {
    std::vector<std::string> left;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((TempFolder() + "skorel-update-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return left;
    do left.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return left;
}

using LimitedToken = WindowTest;

TEST_F(LimitedToken, TypicalRunHandsTheMachineWideStepsToASecondInstance) {
    scene::InstallProduct();
    testfiles::MakeFolders(TempFolder().substr(0, TempFolder().size() - 1));
    DeleteFileA((TempFolder() + "update.log").c_str());
    ASSERT_EQ(ProgramCopiesLeft(), std::vector<std::string>());
    // What a run ended by force leaves: gone with the next start of an elevated instance.
    const std::string killedRun = TempFolder() + "skorel-update-7-0123456789abcdef";
    testfiles::MakeFolders(killedRun);
    testfiles::WriteFile(killedRun + "\\update.exe", "the program");
    ASSERT_EQ(testprocesses::Named("update.exe").size(), 0u);
    StartProgram(RunningUpdate::Token::Limited);
    ASSERT_TRUE(main_);

    keyboard::Press(main_, "Return");
    HWND dialog = ActiveWindowOfClass(kCompletionClass);
    ASSERT_TRUE(dialog) << Log();
    // The elevated instance lives for the whole update.
    EXPECT_EQ(testprocesses::Named("update.exe").size(), 2u);
    ASSERT_EQ(ProgramCopiesLeft().size(), 1u);
    EXPECT_NE(ProgramCopiesLeft()[0], "skorel-update-7-0123456789abcdef");
    keyboard::Press(dialog, "Return");
    EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));

    const std::string product = scene::kInstallation;
    ASSERT_TRUE(testfiles::WaitForFile(product + "\\launch.txt")) << "not started";
    EXPECT_EQ(testfiles::ReadFile(product + "\\token.txt"), "limited");
    for (const char* name : kInstallationFiles)
        EXPECT_TRUE(testfiles::ReadFile(product + "\\" + name)) << name;
    EXPECT_TRUE(testfiles::ReadFile("c:\\mark.ico"));
    EXPECT_TRUE(testfiles::ReadFile(std::string(scene::kDesktop) + "\\skorel.exe"));
    EXPECT_EQ(scene::RecordedInstallPath(), scene::kInstallation);

    // Its program copy goes with it once the update ends.
    EXPECT_TRUE(WaitUntil([] { return testprocesses::Named("update.exe").size() == 1; }, 10000));
    EXPECT_EQ(ProgramCopiesLeft(), std::vector<std::string>());

    const std::string log = Log();
    for (const char* line : {
             "elevated instance started",
             "copy 1 \"hh\" to .* by the user's instance: ok",
             "copy 4 \"qmx.pif\" to .* by the user's instance: ok",
             "copy 5 \"mark.ico\" to \"c:\\\\mark.ico\" by the user's instance: ok",
             "copy 6 \"q\" to .* by the user's instance: ok",
             "copy 8 \"skorel.exe\" to .* by the user's instance: ok",
             "recorded \"e:\\\\apps\\\\sys\" by the elevated instance",
             "completion dialog: ok",
         })
        EXPECT_TRUE(LogHas(log, line)) << line << "\n" << log;

    BackToTheMainWindow();
    keyboard::Press(main_, "Escape");
    EXPECT_TRUE(program_->WaitForExit());
}

// The shield marks Install only where Windows may ask for approval; elevated, the main window
// is as it always was.
TEST_F(LimitedToken, ShieldOnInstallOnlyWhereAPromptCanCome) {
    screen::Picture pictures[2];
    const RunningUpdate::Token tokens[] = {RunningUpdate::Token::Own,
                                           RunningUpdate::Token::Limited};
    for (int run = 0; run < 2; ++run) {
        StartProgram(tokens[run]);
        ASSERT_TRUE(main_);
        HWND install = Item(main_, IDC_MAIN_BITBTN1);
        ASSERT_TRUE(program_->WaitForFocus(install));
        // Wine hands a window's drawing to the X server a little after it was painted, and in
        // pieces: the caption's ink first, the shield after the button has drawn itself, its
        // colours not all at once. The picture counts once it has held for 200 ms.
        const int inkBefore = run ? screen::DarkPixels(pictures[0]) : 0;
        screen::Picture previous;
        int unchanged = 0;
        WaitUntil(
            [&] {
                pictures[run] = screen::CaptureArea(screen::ClientArea(install));
                unchanged = pictures[run] == previous ? unchanged + 1 : 0;
                previous = pictures[run];
                return screen::DarkPixels(pictures[run]) > inkBefore && unchanged >= 10;
            },
            5000);
        screen::KeepPicture(run ? "install-limited" : "install-elevated", pictures[run]);
        keyboard::Press(main_, "Escape");
        EXPECT_TRUE(program_->WaitForExit());
    }
    ASSERT_GT(pictures[0].width, 0);
    EXPECT_NE(pictures[0], pictures[1]) << "no shield";
    EXPECT_GT(screen::DarkPixels(pictures[1]), screen::DarkPixels(pictures[0]));
    screen::KeepScreenshot("main-limited");
}

}  // namespace
