// The whole program as a user meets it: started from the update's folder, driven by keys, and
// judged by what it leaves behind: the files, the registry, the product's start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "resources/ControlIds.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRegistry.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

enum class Answer { Ok, Escape, CancelButton };
enum class Fault { None, DesktopOfWrongType, InstallationKeyDenied };

struct Scenario {
    const char* name;
    const char* product;  // where the product is installed, or nullptr
    bool hidden;          // the product's folder is marked hidden, so the search passes it over
    const char* typed;    // typed into the folder-entry window; nullptr: the window must not show
    Answer answer;        // in the completion dialog
    int runs;             // presses of Install
    Fault fault;
    // What the run must leave behind.
    const char* installation;  // the folder the six installation files land in
    const char* record;        // the registry value, or nullptr for none
    const char* commandLine;   // of the product's start, or nullptr when it must not start
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

const char kTyped[] = "g:\\hidden\\sys";

const Scenario kScenarios[] = {
    {"TypicalRun", scene::kInstallation, false, nullptr, Answer::Ok, 1, Fault::None,
     scene::kInstallation, scene::kInstallation, "\"e:\\apps\\sys\\qmx.exe\"  -w 30 -k 10"},
    {"InstallationInADriveRoot", "e:", false, nullptr, Answer::Ok, 1, Fault::None,
     "e:", "e:", "\"e:\\qmx.exe\"  -w 30 -k 10"},
    {"FolderTyped", kTyped, true, kTyped, Answer::Ok, 1, Fault::None, kTyped, kTyped,
     "\"g:\\hidden\\sys\\qmx.exe\"  -w 30 -k 10"},
    {"FolderTypedWithTrailingBackslash", kTyped, true, "g:\\hidden\\sys\\", Answer::Ok, 1,
     Fault::None, kTyped, "g:\\hidden\\sys\\", "\"g:\\hidden\\sys\\\\qmx.exe\"  -w 30 -k 10"},
    {"EscapeInTheCompletionDialog", scene::kInstallation, false, nullptr, Answer::Escape, 1,
     Fault::None, scene::kInstallation, scene::kInstallation, nullptr},
    {"CancelInTheCompletionDialog", scene::kInstallation, false, nullptr, Answer::CancelButton, 1,
     Fault::None, scene::kInstallation, scene::kInstallation, nullptr},
    {"InstallPressedAgain", scene::kInstallation, false, nullptr, Answer::Ok, 2, Fault::None,
     scene::kInstallation, scene::kInstallation, "\"e:\\apps\\sys\\qmx.exe\"  -w 30 -k 10"},
    {"DesktopValueOfWrongType", scene::kInstallation, false, nullptr, Answer::Ok, 1,
     Fault::DesktopOfWrongType, scene::kInstallation, nullptr, nullptr},
    {"InstallationKeyDenied", scene::kInstallation, false, nullptr, Answer::Ok, 1,
     Fault::InstallationKeyDenied, scene::kInstallation, nullptr, nullptr},
};

const char* const kInstallationFiles[] = {"hh", "h", "qq", "qmx.pif", "q", "reportd.exe"};
constexpr int kMessageBoxText = 0xFFFF;

std::string LaunchRecordIn(const char* folder) {
    return std::string(folder ? folder : "d:") + "\\launch.txt";
}

class Scenarios : public WindowTest, public testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        const Scenario& s = GetParam();
        if (s.product) {
            scene::InstallProduct(s.product);
            if (s.hidden) testfiles::SetMarks("g:\\hidden", FILE_ATTRIBUTE_HIDDEN);
        }
        if (s.fault == Fault::DesktopOfWrongType)
            testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop",
                                   REG_DWORD, std::string("\x01\x00\x00\x00", 4));
        if (s.fault == Fault::InstallationKeyDenied)
            denied_ = std::make_unique<testregistry::DeniedKey>(HKEY_CURRENT_CONFIG,
                                                                testregistry::kInstallation);
    }

    void TearDown() override {
        WindowTest::TearDown();
        denied_.reset();
        scene::SetDesktopFolder();
    }

    // One press of Install, through to the end of the run.
    void RunOnce(const Scenario& s) {
        if (s.typed) {
            HWND folderEntry = InstallUntil(kFolderClass);
            ASSERT_TRUE(folderEntry);
            keyboard::Press(folderEntry, "ctrl+a BackSpace");
            if (*s.typed) keyboard::Type(folderEntry, s.typed);
            keyboard::Press(folderEntry, "Tab Return");  // to the Close button, and press it
        } else {
            keyboard::Press(main_, "Return");
        }
        if (s.fault != Fault::None) return AnswerTheErrorBox(s);

        HWND dialog = ActiveWindowOfClass(kCompletionClass);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(IsWindowVisible(program_->FindWindowOfClass(kStatusClass)));
        switch (s.answer) {
            case Answer::Ok:
                keyboard::Press(dialog, "Return");
                break;
            case Answer::Escape:
                keyboard::Press(dialog, "Escape");
                break;
            case Answer::CancelButton:
                keyboard::Press(dialog, "Tab Return");
                break;
        }
        EXPECT_TRUE(program_->WaitForHidden(kCompletionClass));
        if (s.answer == Answer::Ok && !s.commandLine) AnswerTheLaunchBox();
        if (s.commandLine) {
            EXPECT_TRUE(testfiles::WaitForFile(LaunchRecordIn(s.product))) << "not started";
        }
        BackToTheMainWindow();
    }

    // OK with no product to start: the failed launch is told.
    void AnswerTheLaunchBox() {
        HWND box = ActiveWindowOfClass(kMessageBoxClass);
        ASSERT_TRUE(box);
        EXPECT_NE(TextOf(GetDlgItem(box, kMessageBoxText)).find(L"\\qmx.exe"), std::wstring::npos);
        keyboard::Press(box, "Return");
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    }

    void AnswerTheErrorBox(const Scenario& s) {
        HWND box = ActiveWindowOfClass(kMessageBoxClass);
        ASSERT_TRUE(box);
        const wchar_t* text = s.fault == Fault::DesktopOfWrongType
                                  ? L"Invalid data type for 'desktop'"
                                  : L"Failed to set data for 'path'";
        EXPECT_EQ(TextOf(GetDlgItem(box, kMessageBoxText)), text);
        keyboard::Press(box, "Return");
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));

        // The run stopped at the launcher's step: the status window stays with its text, and no
        // completion dialog follows.
        HWND status = program_->FindWindowOfClass(kStatusClass);
        EXPECT_TRUE(IsWindowVisible(status));
        EXPECT_EQ(TextOf(GetDlgItem(status, IDC_STATUS_STAT)), expected::kCopyingLauncher);
        EXPECT_FALSE(IsWindowVisible(program_->FindWindowOfClass(kCompletionClass)));
        CloseStatusAndBackToTheMainWindow(status);
    }

    void ExpectLeftBehind(const Scenario& s) {
        for (const char* name : kInstallationFiles)
            EXPECT_TRUE(testfiles::ReadFile(std::string(s.installation) + "\\" + name)) << name;
        EXPECT_TRUE(testfiles::ReadFile("c:\\mark.ico"));
        EXPECT_EQ(testfiles::ReadFile(std::string(scene::kDesktop) + "\\skorel.exe").has_value(),
                  s.fault != Fault::DesktopOfWrongType);
        EXPECT_EQ(scene::RecordedInstallPath(), s.record ? s.record : "(none)");

        const auto launch =
            testfiles::WaitForFile(LaunchRecordIn(s.product), s.commandLine ? 5000 : 1000);
        if (s.commandLine) {
            ASSERT_TRUE(launch);
            EXPECT_EQ(launch->substr(0, launch->find('\n')), s.commandLine);
        } else {
            EXPECT_FALSE(launch) << *launch;
        }
    }

    std::unique_ptr<testregistry::DeniedKey> denied_;
};

TEST_P(Scenarios, LeaveWhatTheUpdateShould) {
    const Scenario& s = GetParam();
    StartProgram();
    ASSERT_TRUE(main_);

    for (int run = 1; run <= s.runs; ++run) {
        SCOPED_TRACE("press " + std::to_string(run));
        if (run > 1) {
            // What the first run left is gone; the second must make it all again.
            scene::ForgetInstallPath();
            DeleteFileA(LaunchRecordIn(s.product).c_str());
            for (const char* name : kInstallationFiles)
                DeleteFileA((std::string(s.installation) + "\\" + name).c_str());
        }
        ASSERT_NO_FATAL_FAILURE(RunOnce(s));
        ExpectLeftBehind(s);
    }

    // The main window still answers: Escape ends the program.
    keyboard::Press(main_, "Escape");
    EXPECT_TRUE(program_->WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Runs, Scenarios, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
