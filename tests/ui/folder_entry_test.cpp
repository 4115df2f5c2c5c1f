// The folder-entry window across two runs of the update: the focus starts in the entry field,
// comes back to the control that had it when the window closed, and the entry field, focused
// other than by a mouse click, has its whole text selected, so typing replaces the earlier
// folder. Whatever the field holds when the window closes becomes the installation folder.
#include <gtest/gtest.h>

#include "resources/ControlIds.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/support/Keyboard.h"
#include "tests/ui/support/UpdateScene.h"
#include "tests/ui/support/WindowTest.h"

namespace {

struct ClosingCase {
    const char* name;
    // Closes the window after the folder was typed; the focus is then on closedFrom.
    void (*close)(HWND window);
    int closedFrom;
    // Brings the focus to the entry field in the second run.
    const char* keysToEntryField;
};

void CloseByCloseBox(HWND window) {
    const POINT box = CloseBoxOf(window);
    keyboard::ClickAt(box.x, box.y);
}

const ClosingCase kClosings[] = {
    {"CloseBoxFromTheEntryField", CloseByCloseBox, IDC_GETDIR_EDIT1, ""},
    {"EnterOnCloseButton", [](HWND window) { keyboard::Press(window, "Tab Return"); },
     IDC_GETDIR_BITBTN1, "Tab"},
    {"SpaceOnCloseButton", [](HWND window) { keyboard::Press(window, "Tab space"); },
     IDC_GETDIR_BITBTN1, "shift+Tab"},
};

class FolderEntryWindow : public WindowTest, public testing::WithParamInterface<ClosingCase> {
protected:
    // The folders typed exist, so that the copies into them succeed and no box interrupts.
    void SetUp() override {
        WindowTest::SetUp();
        testfiles::MakeFolders("e:\\first");
        testfiles::MakeFolders("e:\\second");
    }
    // Runs the update up to the folder-entry window.
    HWND Ask() {
        HWND window = InstallUntil(kFolderClass);
        EXPECT_TRUE(window);
        return window;
    }
    // Lets the rest of the run go by: the completion dialog is cancelled.
    void FinishRun() {
        ASSERT_TRUE(program_->WaitForHidden(kFolderClass));
        HWND dialog = ActiveWindowOfClass(kCompletionClass);
        ASSERT_TRUE(dialog);
        keyboard::Press(dialog, "Escape");
        ASSERT_TRUE(program_->WaitForHidden(kCompletionClass));
        ASSERT_TRUE(program_->WaitForActive(main_));
    }
    static std::pair<int, int> Selection(HWND edit) {
        DWORD_PTR range = 0;
        SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 2000, &range);
        return {LOWORD(range), HIWORD(range)};
    }
};

TEST_P(FolderEntryWindow, RemembersFocusAndSelectsTheEarlierFolder) {
    const ClosingCase& closing = GetParam();
    StartProgram();
    ASSERT_TRUE(main_);

    HWND window = Ask();
    ASSERT_TRUE(window);
    HWND edit = Item(window, IDC_GETDIR_EDIT1);
    EXPECT_TRUE(HasFocus(window, IDC_GETDIR_EDIT1)) << "first opening";
    EXPECT_EQ(TextOf(edit), L"");
    keyboard::Type(window, "e:\\first");
    closing.close(window);
    FinishRun();
    EXPECT_EQ(scene::RecordedInstallPath(), "e:\\first");

    ASSERT_EQ(Ask(), window);
    EXPECT_TRUE(HasFocus(window, closing.closedFrom)) << "second opening";
    EXPECT_EQ(TextOf(edit), L"e:\\first");
    if (*closing.keysToEntryField) keyboard::Press(window, closing.keysToEntryField);
    ASSERT_TRUE(HasFocus(window, IDC_GETDIR_EDIT1));
    EXPECT_EQ(Selection(edit), std::make_pair(0, 8)) << "the whole text is selected";
    keyboard::Type(window, "e:\\second");
    EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == L"e:\\second"; }, 3000))
        << "typing replaced the selection";
    closing.close(window);
    FinishRun();
    EXPECT_EQ(scene::RecordedInstallPath(), "e:\\second");
}

INSTANTIATE_TEST_SUITE_P(EachWayOfClosing, FolderEntryWindow, testing::ValuesIn(kClosings),
                         [](const testing::TestParamInfo<ClosingCase>& info) {
                             return std::string(info.param.name);
                         });

using FolderEntryKeys = FolderEntryWindow;

TEST_F(FolderEntryKeys, EnterAndEscapeDoNotCloseTheWindowFromTheEntryField) {
    StartProgram();
    ASSERT_TRUE(main_);
    HWND window = Ask();
    ASSERT_TRUE(window);
    keyboard::Press(window, "Return Escape");
    Sleep(500);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(HasFocus(window, IDC_GETDIR_EDIT1));
}

}  // namespace
