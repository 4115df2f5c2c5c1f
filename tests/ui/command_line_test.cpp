// The program started with options: the unattended run seen on a live display, the boxes the
// command line calls for, and Install with a folder given.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Unattended.h"
#include "tests/support/UpdateFiles.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/HeldFile.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/Leftovers.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

using namespace std::string_literals;

const char kToolFolder[] = "g:\\tool";
const char kProgram[] = "d:\\update\\update.exe";
using testfiles::kUpdateFiles;

// The message box's text control.
constexpr int kBoxText = 0xFFFF;

HWND ShownWindow(DWORD process, const wchar_t* className) {
    HWND window = WindowOfProcess(process, className);
    return window && IsWindowVisible(window) ? window : nullptr;
}

HWND WaitForShownWindow(DWORD process, const wchar_t* className) {
    HWND window = nullptr;
    WaitUntil([&] { return (window = ShownWindow(process, className)) != nullptr; }, 15000);
    EXPECT_TRUE(window) << "no shown window of class " << testing::PrintToString(className);
    return window;
}

bool Seen(const programrun::Result& run, const wchar_t* className) {
    return std::find(run.windowsSeen.begin(), run.windowsSeen.end(), className) !=
           run.windowsSeen.end();
}

// The program file lies in the update folder, beside the update's files; the run is started
// from a folder of its own, as a deployment tool starts it.
class CommandLineRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(leftovers::Describe(), "") << "an earlier test left these behind";
        scene::PlaceUpdateFiles();
        scene::SetDesktopFolder();
        scene::ForgetInstallPath();
        testfiles::MakeFolders(kToolFolder);
        ASSERT_TRUE(CopyFileA(testfiles::BuildFile(UPDATE_PROGRAM).c_str(), kProgram, FALSE));
    }
    void TearDown() override {
        EXPECT_EQ(leftovers::EndProcessesNamed("qmx.exe", 10000), "")
            << "still running at the end of the test";
    }

    static programrun::Result Run(const std::string& arguments,
                                  const std::function<void(DWORD)>& whileRunning = nullptr) {
        programrun::Result run =
            programrun::Run(kProgram, arguments, scene::kUpdateFolder, 60000, whileRunning);
        EXPECT_TRUE(run.ended);
        return run;
    }
};

using SilentRunWindows = CommandLineRun;

// A held target's renames wait for the next start of Windows in a list that lives in the
// prefix, which the next window test takes over.
void ForgetPendingRenames() {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_SET_VALUE, &key),
        ERROR_SUCCESS);
    RegDeleteValueW(key, L"PendingFileRenameOperations");
    RegCloseKey(key);
}

// The held target keeps the run going for seconds, looked at all the while.
TEST_F(SilentRunWindows, NoWindowOfAnyKindWhileItRuns) {
    scene::InstallProduct();
    const std::string target = scene::kInstallation + "\\q"s;
    testfiles::PlaceFile(target, "held");
    HeldFile held(target);
    ASSERT_TRUE(held.Held());
    scene::SetDesktopFolder();
    const programrun::Result run = programrun::Run(kProgram, "/S", kToolFolder);
    EXPECT_TRUE(run.ended);
    // Elevated, as every run under Wine is: the set waits for the next start of Windows.
    EXPECT_EQ(run.exitCode, 3010u);
    EXPECT_EQ(run.windowsSeen, std::vector<std::wstring>());
    EXPECT_EQ(run.otherWindowsSeen, std::vector<std::wstring>()) << "a box of the system's";
    EXPECT_EQ(scene::RecordedInstallPath(), scene::kInstallation);
    ForgetPendingRenames();
}

// The control: the same look sees a window of another program that comes while the run goes on,
// as the system's own boxes are.
TEST_F(SilentRunWindows, TheSameLookSeesAWindowOfAnotherProgram) {
    scene::InstallProduct();
    const std::string target = scene::kInstallation + "\\q"s;
    testfiles::PlaceFile(target, "held");
    HeldFile held(target);
    ASSERT_TRUE(held.Held());
    scene::SetDesktopFolder();
    HWND other = nullptr;
    const programrun::Result run = programrun::Run(kProgram, "/S", kToolFolder, 60000, [&](DWORD) {
        other = CreateWindowExW(0, L"Static", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 80, 30,
                                nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_TRUE(other);
    DestroyWindow(other);
    EXPECT_TRUE(run.ended);
    EXPECT_NE(std::find(run.otherWindowsSeen.begin(), run.otherWindowsSeen.end(), L"Static"),
              run.otherWindowsSeen.end())
        << testing::PrintToString(run.otherWindowsSeen);
    ForgetPendingRenames();
}

// The control: the same look does find the windows of a run that makes them.
TEST_F(SilentRunWindows, TheSameLookFindsTheWindowsOfAWindowedRun) {
    std::vector<std::wstring> windows;
    const programrun::Result run = Run("", [&](DWORD process) {
        HWND main = WaitForShownWindow(process, kMainClass);
        windows = programrun::WindowsOf(process);
        if (main) keyboard::Press(main, "Escape");
    });
    EXPECT_EQ(run.exitCode, 0u);
    // At start a windowed run has made the task-bar window and the main window.
    for (const wchar_t* className : {kMainClass, L"TApplication"})
        EXPECT_NE(std::find(windows.begin(), windows.end(), className), windows.end())
            << testing::PrintToString(className);
}

using CommandLineBoxes = CommandLineRun;

TEST_F(CommandLineBoxes, QuestionMarkListsTheOptionsAndEndsWithZero) {
    std::wstring text;
    const programrun::Result run = Run("/?", [&](DWORD process) {
        HWND box = WaitForShownWindow(process, kMessageBoxClass);
        if (!box) return;
        text = TextOf(GetDlgItem(box, kBoxText));
        keyboard::Press(box, "Return");
    });
    EXPECT_EQ(run.exitCode, 0u);
    for (const wchar_t* part :
         {L"אפשרויות שורת הפקודה:", L"/S", L"/D=", L"/LOG=", L"/?", L"קודי יציאה:",
          L"4  שורת פקודה שגויה", L"7  קבצי העדכון אינם הקבצים שאיתם הוא נוצר"})
        EXPECT_NE(text.find(part), std::wstring::npos) << testing::PrintToString(part);
    EXPECT_FALSE(Seen(run, kMainClass)) << "nothing else is made";
}

TEST_F(CommandLineBoxes, BadCommandLineIsToldAndEndsWithFour) {
    struct Case {
        const char* arguments;
        const wchar_t* offending;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"/X", L"/X", L"אפשרות לא מוכרת."},
        {"/D=", L"/D=", L"לא צוינה מחיצה אחרי /D=."},
        {"\"/LOG=\"", L"/LOG=", L"לא צוין קובץ אחרי /LOG=."},
        {"/D=\\\\.\\e:\\apps\\sys", L"/D=\\\\.\\e:\\apps\\sys",
         L"התיקייה אחרי /D= היא נתיב של התקן ולא תיקייה."},
    };
    scene::InstallProduct();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::wstring text;
        const programrun::Result run = Run(c.arguments, [&](DWORD process) {
            HWND box = WaitForShownWindow(process, kMessageBoxClass);
            if (!box) return;
            text = TextOf(GetDlgItem(box, kBoxText));
            keyboard::Press(box, "Return");
        });
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_EQ(text.find(L"שורת הפקודה שגויה:\n"s + c.offending + L"\n"), 0u)
            << testing::PrintToString(text);
        EXPECT_NE(text.find(c.reason), std::wstring::npos) << testing::PrintToString(text);
        EXPECT_FALSE(Seen(run, kMainClass)) << "nothing is done";
        EXPECT_FALSE(testfiles::ReadFile(scene::kInstallation + "\\hh"s));
    }
}

// A second run while one is under way would copy over the files the first is copying. The
// mutex is owned only while an update runs, so a second program starts; its Install tells.
TEST_F(CommandLineBoxes, InstallWhileAnotherUpdateRunsIsToldAndChangesNothing) {
    scene::InstallProduct();
    const HANDLE first = CreateMutexA(nullptr, FALSE, kRunningMutexName);
    ASSERT_TRUE(first);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "left by another run";
    std::wstring text;
    const programrun::Result run = Run("", [&](DWORD process) {
        HWND main = WaitForShownWindow(process, kMainClass);
        if (!main) return;
        keyboard::Press(main, "Return");
        HWND box = WaitForShownWindow(process, kMessageBoxClass);
        if (!box) return;
        text = TextOf(GetDlgItem(box, kBoxText));
        keyboard::Press(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    CloseHandle(first);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(text, L"עדכון הגרסה כבר פועל. המתן לסיומו ואז הפעל אותו שוב.");
    EXPECT_FALSE(testfiles::ReadFile(scene::kInstallation + "\\hh"s));
}

// The exclusion is held only while an update runs: an idle window, before Install, keeps no
// unattended run out.
TEST_F(CommandLineBoxes, IdleWindowKeepsNoUnattendedRunOut) {
    scene::InstallProduct();
    DWORD unattended = 99;
    const programrun::Result run = Run("", [&](DWORD process) {
        HWND main = WaitForShownWindow(process, kMainClass);
        if (!main) return;
        unattended = programrun::Run(kProgram, "/S", kToolFolder).exitCode;
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(unattended, 0u);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(testfiles::ReadFile(scene::kInstallation + "\\hh"s), std::string(16, 'u'));
}

// /S in any form, also taken into the folder of /D=, shows no box: under SYSTEM no one could
// answer it. A line that is otherwise wrong ends with 4.
TEST_F(CommandLineBoxes, MisspeltUnattendedShowsNoBoxAndEndsWithFour) {
    scene::InstallProduct();
    for (const std::string& arguments :
         {"-S /D="s + scene::kInstallation, "/S/D="s + scene::kInstallation,
          "/D="s + scene::kInstallation + " /S", "-s"s, "/s /x"s}) {
        SCOPED_TRACE(arguments);
        const programrun::Result run = Run(arguments);
        EXPECT_EQ(run.exitCode, 4u);
        EXPECT_FALSE(Seen(run, kMessageBoxClass)) << "no box";
        EXPECT_FALSE(Seen(run, kMainClass)) << "no window";
        EXPECT_FALSE(testfiles::ReadFile(scene::kInstallation + "\\hh"s));
    }
}

using FolderOption = CommandLineRun;

// A mistyped folder changes nothing: a box names the folder.
TEST_F(FolderOption, FolderWithoutTheProductIsNamedInABoxAndNothingChanges) {
    scene::InstallProduct();
    const std::string folder = scene::kInstallation + " x"s;
    std::wstring text;
    const programrun::Result run = Run("/D=" + folder, [&](DWORD process) {
        HWND main = WaitForShownWindow(process, kMainClass);
        if (!main) return;
        keyboard::Press(main, "Return");
        HWND box = WaitForShownWindow(process, kMessageBoxClass);
        if (!box) return;
        text = TextOf(GetDlgItem(box, kBoxText));
        keyboard::Press(box, "Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 10000));
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(text,
              L"המחיצה שצוינה אינה מכילה את מערכת סקורל (qmx.exe):\ne:\\apps\\sys x\n\n"
              L"לא בוצע כל שינוי.");
    for (const char* name : kUpdateFiles)
        EXPECT_FALSE(testfiles::ReadFile(scene::kInstallation + "\\"s + name)) << name;
    EXPECT_FALSE(testfiles::ReadFile("c:\\mark.ico"));
    EXPECT_EQ(scene::RecordedInstallPath(), "(none)");
}

// The search would find the installation on e:; Install takes the folder given instead.
TEST_F(FolderOption, InstallGoesStraightToTheCopiesIntoTheFolderGiven) {
    scene::InstallProduct();
    const std::string folder = "f:\\my apps";
    scene::InstallProduct(folder);
    bool folderEntryShown = false;
    const programrun::Result run = Run("/D=" + folder, [&](DWORD process) {
        HWND main = WaitForShownWindow(process, kMainClass);
        if (!main) return;
        keyboard::Press(main, "Return");
        HWND dialog = WaitForShownWindow(process, kCompletionClass);
        folderEntryShown = ShownWindow(process, kFolderClass) != nullptr;
        if (dialog) keyboard::Press(dialog, "Escape");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 10000));
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(folderEntryShown);
    for (const char* name : kUpdateFiles) {
        if (name == "mark.ico"s || name == "skorel.exe"s) continue;
        EXPECT_TRUE(testfiles::ReadFile(folder + "\\" + name)) << name;
        EXPECT_FALSE(testfiles::ReadFile(scene::kInstallation + "\\"s + name)) << name;
    }
    EXPECT_EQ(scene::RecordedInstallPath(), folder);
}

}  // namespace
