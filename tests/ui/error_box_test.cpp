// The registry errors of the update end the run in the standard error box: its text and the
// program's title as caption, left to right, the program's windows disabled while it is up;
// the status window keeps the last step's text and the main window goes on working.
#include <gtest/gtest.h>

#include <memory>

#include "resources/ControlIds.h"
#include "tests/support/TestRegistry.h"
#include "tests/ui/ExpectedTexts.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/Screen.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

// The message box shows its text in a static control of this identifier.
constexpr int kMessageBoxText = 0xFFFF;

struct RegistryErrorCase {
    const char* name;
    bool desktopOfWrongType;
    bool installationKeyDenied;
    const wchar_t* text;
};

const RegistryErrorCase kErrors[] = {
    {"DesktopValueOfWrongType", true, false, L"Invalid data type for 'desktop'"},
    {"InstallationKeyDenied", false, true, L"Failed to set data for 'path'"},
};

class ErrorBox : public WindowTest, public testing::WithParamInterface<RegistryErrorCase> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        scene::InstallProduct();
        if (GetParam().desktopOfWrongType)
            testregistry::SetValue(HKEY_CURRENT_USER, testregistry::kShellFolders, "desktop",
                                   REG_DWORD, std::string("\x01\x00\x00\x00", 4));
        if (GetParam().installationKeyDenied)
            deniedKey_ = std::make_unique<testregistry::DeniedKey>(HKEY_CURRENT_CONFIG,
                                                                   testregistry::kInstallation);
    }
    void TearDown() override {
        WindowTest::TearDown();
        deniedKey_.reset();
        scene::SetDesktopFolder();
    }

    std::unique_ptr<testregistry::DeniedKey> deniedKey_;
};

TEST_P(ErrorBox, ReportsTheErrorAndTheMainWindowGoesOn) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND box = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(box);

    EXPECT_EQ(TextOf(box), expected::kProgramTitle);
    EXPECT_EQ(TextOf(GetDlgItem(box, kMessageBoxText)), GetParam().text);
    EXPECT_FALSE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "reads left to right";
    EXPECT_FALSE(IsWindowEnabled(main_));
    HWND status = program_->FindWindowOfClass(kStatusClass);
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_EQ(TextOf(GetDlgItem(status, IDC_STATUS_STAT)), expected::kCopyingLauncher);
    screen::KeepScreenshot(std::string("error-") + GetParam().name);

    keyboard::Press(box, "Return");
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    EXPECT_FALSE(IsWindowVisible(program_->FindWindowOfClass(kCompletionClass)));
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_TRUE(IsWindowVisible(status)) << "keeps the last step's text on screen";

    // The status window stands over the main window; its close box only hides it. Then the
    // main window takes keys again, once the user clicks its title bar: a second Install ends
    // in the same box.
    ASSERT_NO_FATAL_FAILURE(CloseStatusAndBackToTheMainWindow(status));
    EXPECT_TRUE(HasFocus(main_, IDC_MAIN_BITBTN1));
    HWND again = InstallUntil(kMessageBoxClass);
    ASSERT_TRUE(again);
    EXPECT_EQ(TextOf(GetDlgItem(again, kMessageBoxText)), GetParam().text);
    keyboard::Press(again, "Return");
    ASSERT_NO_FATAL_FAILURE(CloseStatusAndBackToTheMainWindow(status));
    keyboard::Press(main_, "Escape");
    EXPECT_TRUE(program_->WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(EachRegistryError, ErrorBox, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<RegistryErrorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
