// The main window's keys: Install holds the focus, so Enter starts the update; Escape, the
// close keys and the close box end the program.
#include <gtest/gtest.h>

#include "resources/ControlIds.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/WindowTest.h"

namespace {

using MainWindow = WindowTest;

TEST_F(MainWindow, InstallHasTheFocusAtStart) {
    StartProgram();
    ASSERT_TRUE(main_);
    EXPECT_TRUE(HasFocus(main_, IDC_MAIN_BITBTN1));
}

// The other windows are made when first shown, so that the program starts as fast as it can.
TEST_F(MainWindow, AtStartOnlyTheApplicationWindowAndTheMainWindowAreMade) {
    StartProgram();
    ASSERT_TRUE(main_);
    EXPECT_TRUE(program_->FindWindowOfClass(L"TApplication"));
    for (const wchar_t* later : {kFolderClass, kStatusClass, kCompletionClass})
        EXPECT_FALSE(program_->FindWindowOfClass(later)) << "made at start: " << later;
}

TEST_F(MainWindow, EnterStartsTheUpdate) {
    StartProgram();
    ASSERT_TRUE(main_);
    // No drive holds the product: the update shows its status and asks for the folder.
    EXPECT_TRUE(InstallUntil(kFolderClass));
    EXPECT_TRUE(IsWindowVisible(program_->FindWindowOfClass(kStatusClass)));
}

struct EndingCase {
    const char* name;
    void (*end)(HWND main);
};

const EndingCase kEndings[] = {
    {"Escape", [](HWND main) { keyboard::Press(main, "Escape"); }},
    {"AltF4", [](HWND main) { keyboard::Press(main, "alt+F4"); }},
    {"CloseBox",
     [](HWND main) {
         const POINT box = CloseBoxOf(main);
         keyboard::ClickAt(box.x, box.y);
     }},
    {"CancelButton", [](HWND main) { keyboard::Press(main, "Tab space"); }},
};

class MainWindowEnding : public WindowTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(MainWindowEnding, EndsTheProgram) {
    StartProgram();
    ASSERT_TRUE(main_);
    GetParam().end(main_);
    EXPECT_TRUE(program_->WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(EachWay, MainWindowEnding, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
