// The main window's keys: Install holds the focus, so Enter starts the update; Escape, the
// close keys and the close box end the program.
#include <gtest/gtest.h>

#include "resources/ControlIds.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/RunningUpdate.h"
#include "tests/ui/support/Screen.h"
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

struct LogoColours {
    int white = 0, black = 0, formColour = 0, other = 0;
};

LogoColours ColoursOf(const screen::Picture& picture) {
    const COLORREF form = GetSysColor(COLOR_BTNFACE);
    LogoColours seen;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const COLORREF pixel = RGB(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]);
        if (pixel == RGB(255, 255, 255))
            ++seen.white;
        else if (pixel == RGB(0, 0, 0))
            ++seen.black;
        else if (pixel == form)
            ++seen.formColour;
        else
            ++seen.other;
    }
    return seen;
}

// The two logo pictures, both transparent: the white lettering (898 pixels of the artwork)
// over the black copy 2 pixels right and down, of which 536 pixels show as its shadow, and the
// form's colour everywhere else.
TEST_F(MainWindow, ShowsTheWhiteLetteringOverItsBlackShadow) {
    StartProgram();
    ASSERT_TRUE(main_);
    const RECT client = screen::ClientArea(main_);
    const RECT logos = {client.left + 8, client.top + 24, client.left + 10 + 145,
                        client.top + 26 + 49};
    LogoColours seen;
    // Wine hands a window's drawing to the X server a little after it was painted.
    WaitUntil(
        [&] {
            seen = ColoursOf(screen::CaptureArea(logos));
            return seen.white == 898 && seen.black == 536;
        },
        5000);
    EXPECT_EQ(seen.white, 898);
    EXPECT_EQ(seen.black, 536);
    const int area = (logos.right - logos.left) * (logos.bottom - logos.top);
    EXPECT_EQ(seen.formColour, area - 898 - 536);
    EXPECT_EQ(seen.other, 0);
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
